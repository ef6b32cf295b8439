// The action map, its place in the settings file, the Configure Input dialog, and re-configuration
// that keeps the device states until the dialog has been accepted.
#include "platform/input/configure_input_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "platform/input/input_device_set.h"
#include "platform/input/input_update.h"
#include "platform/settings/settings_store.h"
#include "tests/platform/qt_application.h"
#include "tests/platform/settings_fixture.h"

namespace {

// These are positions in the action table, not the action numbers that ActionIndexForNumber takes.
constexpr int kButton0 = 7;   // action index of "Button 0"
constexpr int kButton4 = 11;  // "Button 4", Z by default
constexpr int kRotateX = 3;

TEST(InputActions, DefaultMapFollowsTheActionTable) {
  const InputActionMap map = DefaultActionMap();
  EXPECT_EQ(map.keys[kButton0], kKeyUp);
  // ActionIndexForNumber turns an action number into its index in the map; number 8 has no action
  // and gives -1.
  EXPECT_EQ(map.keys[ActionIndexForNumber(41)], kKeyM);       // System 3
  EXPECT_EQ(map.keys[ActionIndexForNumber(15)], 0x15);        // Y Force on Y
  EXPECT_EQ(map.keys[ActionIndexForNumber(20)], 0x34);        // Turn Right on the full stop
  EXPECT_EQ(map.keys[0], kNoKey);
  // The first six indices take the controller axes in order, and index 6 takes the hat.
  EXPECT_EQ(map.controls[0], (ControllerControl{ControllerControl::Kind::kAxis, 0}));
  EXPECT_EQ(map.controls[5], (ControllerControl{ControllerControl::Kind::kAxis, 5}));
  EXPECT_EQ(map.controls[6], (ControllerControl{ControllerControl::Kind::kHat, 0}));
  EXPECT_EQ(map.controls[ActionIndexForNumber(37)], (ControllerControl{ControllerControl::Kind::kButton, 16}));
  // An empty ControllerControl means no control is bound.
  EXPECT_EQ(map.controls[ActionIndexForNumber(38)], ControllerControl{});
  EXPECT_EQ(ActionIndexForNumber(8), -1);
}

class ActionMapStoreTest : public TemporarySettingsTest {};

TEST_F(ActionMapStoreTest, RoundTripAndBadValuesKeepDefaults) {
  InputActionMap map = DefaultActionMap();
  map.keys[kButton0] = kKeyW;
  map.controls[kButton0] = {ControllerControl::Kind::kButton, 31};
  // Clearing a control checks that an unbound entry is stored and read back as unbound.
  map.controls[kRotateX] = {};
  {
    SettingsStore store;
    SaveActionMap(store, map);
  }
  SettingsStore store;
  // Reading through a new store must give the edited map exactly, the cleared control included.
  EXPECT_EQ(LoadActionMap(store), map);

  struct Case {
    const char* name;
    const char* value;
    const char* text;
  };
  // Each case writes one bad value over an otherwise default map, and LoadActionMap must still
  // give the default map, so a bad value never reaches an action.
  const Case cases[] = {
      {"Input/Key21", "256", "a key code beyond one byte"},
      {"Input/Key21", "up", "not a number"},
      {"Input/Control21", "Axis 2", "an axis on a button action"},
      {"Input/Control21", "Button 300", "an index beyond one byte"},
      {"Input/Control21", "Button", "no index"},
      {"Input/Control21", "Button 3x", "junk after the index"},
      {"Input/Control4", "Hat 0", "a hat on an axis action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new store per case, rewritten in full, so an earlier bad value cannot linger.
    SettingsStore bad;
    SaveActionMap(bad, DefaultActionMap());
    bad.WriteText(c.name, c.value);
    EXPECT_EQ(LoadActionMap(bad), DefaultActionMap());
  }
}

class ConfigureInputDialogTest : public ::testing::Test {
 protected:
  // The application object must exist before any dialog is built.
  void SetUp() override { TestApplication(); }
  // Sends a key press straight to the widget, with an optional native scan code, without going
  // through a window.
  static void PressIn(QWidget* widget, int qtKey, uint32_t scanCode = 0) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, scanCode, 0, 0);
    QCoreApplication::sendEvent(widget, &press);
  }
};

TEST_F(ConfigureInputDialogTest, ShowsEveryActionWithItsBindings) {
  ConfigureInputDialog dialog(DefaultActionMap());
  EXPECT_EQ(dialog.windowTitle(), "Configure Input");
  // The table lists each action on its own row in index order, with its name in column 0 and its
  // key in column 1.
  auto* table = dialog.findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), kInputActionCount);
  EXPECT_EQ(table->item(kButton0, 0)->text(), "Button 0");
  EXPECT_EQ(table->item(kButton0, 1)->text(), "Up arrow");
  EXPECT_EQ(table->item(38, 0)->text(), "Y Force");
  EXPECT_EQ(dialog.ControlBox(kRotateX)->currentText(), "Axis 3");
  EXPECT_EQ(dialog.ControlBox(6)->currentText(), "Hat 0");
  // Button actions offer only buttons, so their box has no axis entry.
  EXPECT_EQ(dialog.ControlBox(kButton0)->findText("Axis 0"), -1);  // buttons offer no axes
}

TEST_F(ConfigureInputDialogTest, SetKeyTakesTheNextKeyAndMovesItFromAnotherAction) {
  ConfigureInputDialog dialog(DefaultActionMap());
  auto* table = dialog.findChild<QTableWidget*>();
  dialog.SelectAction(kButton0);
  // Capture starts for the selected action, and the next key pressed in the table ends it.
  dialog.StartKeyCapture();
  ASSERT_TRUE(dialog.CapturingKey());
  PressIn(table, Qt::Key_Z);
  EXPECT_FALSE(dialog.CapturingKey());
  EXPECT_EQ(dialog.Map().keys[kButton0], kKeyZ);
  // Binding Z to Button 0 takes it away from Button 4, so one key never drives two actions.
  EXPECT_EQ(dialog.Map().keys[kButton4], kNoKey);  // Z was Button 4's
  EXPECT_EQ(table->item(kButton4, 1)->text(), "None");

  dialog.SelectAction(kButton4);
  dialog.StartKeyCapture();
  // Escape ends capture by clearing the binding instead of binding Escape.
  PressIn(table, Qt::Key_Escape);
  EXPECT_FALSE(dialog.CapturingKey());
  EXPECT_EQ(dialog.Map().keys[kButton4], kNoKey);

  // A key that a shortcut would take is captured all the same.
  dialog.SelectAction(kButton4);
  dialog.StartKeyCapture();
  // The table accepts the ShortcutOverride, so F3 reaches it as a key press instead of firing a
  // shortcut.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F3, Qt::NoModifier);
  QCoreApplication::sendEvent(table, &override);
  EXPECT_TRUE(override.isAccepted());
  PressIn(table, Qt::Key_F3);
  EXPECT_EQ(dialog.Map().keys[kButton4], kKeyF3);

  dialog.SelectAction(kRotateX);  // an axis takes no key
  dialog.StartKeyCapture();
  // For an axis action StartKeyCapture starts no capture.
  EXPECT_FALSE(dialog.CapturingKey());

  // RestoreDefaults undoes every edit made above.
  dialog.RestoreDefaults();
  EXPECT_EQ(dialog.Map(), DefaultActionMap());
}

TEST_F(ConfigureInputDialogTest, ControllerChoiceMovesAControlFromAnotherAction) {
  ConfigureInputDialog dialog(DefaultActionMap());
  QComboBox* box = dialog.ControlBox(kButton0);
  // Choosing a control in one box takes it away from any other action that had it, and that
  // action's box then shows None.
  box->setCurrentIndex(box->findText("Button 4"));
  EXPECT_EQ(dialog.Map().controls[kButton0], (ControllerControl{ControllerControl::Kind::kButton, 4}));
  EXPECT_EQ(dialog.Map().controls[kButton4], ControllerControl{});
  EXPECT_EQ(dialog.ControlBox(kButton4)->currentText(), "None");
}

class ConfigureDevicesTest : public TemporarySettingsTest {
 protected:
  // The settings fixture's own SetUp must still run, then the application, before the devices are
  // created with the default map and no window.
  void SetUp() override {
    TemporarySettingsTest::SetUp();
    TestApplication();
    devices_.Create(nullptr, DefaultActionMap());
  }
  // One frame of input update, turning queued device events into input_ and published_.
  void Read() { UpdateInput(&devices_, input_, published_); }

  CInputDeviceSet devices_;
  InputState input_{};
  PublishedInput published_{};
};

TEST_F(ConfigureDevicesTest, CancelKeepsTheMapAndTheDeviceStates) {
  devices_.KeyDown(kKeyUp);
  Read();
  bool ran = false;
  SettingsStore store;
  // ConfigureDevices hands the runner a working map; a runner that returns false has its edits
  // discarded.
  const bool accepted = devices_.ConfigureDevices(nullptr, &store, [&](QWidget*, InputActionMap& map) {
    ran = true;
    map.keys[kButton0] = kKeyW;  // edited, then cancelled
    return false;
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(devices_.ActionMap(), DefaultActionMap());
  // Cancelling leaves every device with its state, so input carries on without a gap.
  for (auto& device : devices_.Devices()) ASSERT_NE(device->state, nullptr);
  // Reading goes on as before: the held key stays held and its release arrives.
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 1);
  devices_.KeyUp(kKeyUp);
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 0);
  std::string text;
  // Nothing is written to the store on cancel.
  EXPECT_FALSE(store.ReadText("Input/Key21", text));
}

TEST_F(ConfigureDevicesTest, AcceptAppliesStoresAndStartsTheDevicesAfresh) {
  devices_.KeyDown(kKeyUp);
  Read();
  SettingsStore store;
  // Accepting applies the new map, saves it to the store and restarts the devices with fresh
  // states.
  ASSERT_TRUE(devices_.ConfigureDevices(nullptr, &store, [](QWidget*, InputActionMap& map) {
    map.keys[kButton0] = kKeyW;
    return true;
  }));
  // What was held under the old map is released, and the new key works.
  Read();
  // The key held before was bound under the old map, so the fresh state reports it released.
  EXPECT_EQ(input_.buttonHeld[0], 0);
  devices_.KeyUp(kKeyUp);
  devices_.KeyDown(kKeyW);
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 1);
  // The new key gives both held and edge on its first frame.
  EXPECT_EQ(input_.buttonEdge[0], 1);
  EXPECT_EQ(LoadActionMap(store).keys[kButton0], kKeyW);
}

TEST_F(ConfigureDevicesTest, TheDialogRunnerEditsTheMap) {
  // The real dialog, accepted at once after one edit.
  SettingsStore store;
  // The runner builds the real dialog on the working map, changes one box and copies the dialog's
  // map back before accepting.
  const bool accepted = devices_.ConfigureDevices(nullptr, &store, [](QWidget* parent, InputActionMap& map) {
    ConfigureInputDialog dialog(map, parent);
    dialog.ControlBox(kRotateX)->setCurrentIndex(0);  // "None"
    map = dialog.Map();
    return true;
  });
  EXPECT_TRUE(accepted);
  // The edit made in the dialog is now the map the device set uses.
  EXPECT_EQ(devices_.ActionMap().controls[kRotateX], ControllerControl{});
}

}  // namespace
