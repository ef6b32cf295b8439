// The frame's reading of the keyboard into InputState: edges and held flags, the per-frame limit, the
// pause, and the keys released when the window loses the foreground.
#include "platform/input/input_update.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/input/input_device_set.h"
#include "platform/input/keyboard_input.h"
#include "tests/platform/qt_application.h"

namespace {

constexpr KeyCode kKeyRightArrow = kKeyRight;  // "Button 3"
constexpr KeyCode kKeyH = 0x23;                // "System 0"
constexpr KeyCode kKeyU = 0x16;                // "Init"
constexpr KeyCode kKeyY = 0x15;                // "Y Force"
constexpr KeyCode kKeyP = 0x19;                // "Reset View"

class KeyboardReadTest : public ::testing::Test {
 protected:
  void SetUp() override { devices_.Create(nullptr, DefaultActionMap()); }
  void Read() { UpdateInput(&devices_, input_, published_); }

  CInputDeviceSet devices_;
  InputState input_{};
  PublishedInput published_{};
};

TEST_F(KeyboardReadTest, WithoutDevicesNothingChanges) {
  input_.buttonEdge[0] = 1;
  input_.requestOpenChips = 1;
  UpdateInput(nullptr, input_, published_);
  EXPECT_EQ(input_.buttonEdge[0], 1);
}

TEST_F(KeyboardReadTest, KeysGoToTheirActions) {
  devices_.KeyDown(kKeyUp);   // Button 0
  devices_.KeyDown(kKeyM);    // System 3
  devices_.KeyDown(kKeyU);    // Init, first in actionHeld
  devices_.KeyDown(kKeyY);    // Y Force, last in actionHeld
  devices_.KeyDown(kKeyP);    // Reset View, sixth
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 1);
  EXPECT_EQ(input_.buttonEdge[0], 1);
  EXPECT_EQ(input_.systemHeld[3], 1);
  EXPECT_EQ(input_.systemEdge[3], 1);
  EXPECT_EQ(input_.actionHeld[0], 1);
  EXPECT_EQ(input_.actionHeld[10], 1);
  EXPECT_EQ(input_.actionHeld[5], 1);
  EXPECT_EQ(input_.actionEdge[5], 1);

  Read();  // held, no new edge
  EXPECT_EQ(input_.buttonHeld[0], 1);
  EXPECT_EQ(input_.buttonEdge[0], 0);
  EXPECT_EQ(input_.actionEdge[10], 0);

  devices_.KeyUp(kKeyUp);
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 0);
  EXPECT_EQ(input_.buttonEdge[0], 0);
}

TEST_F(KeyboardReadTest, PressAndReleaseWithinOneFrameGiveAnEdgeAndNoHold) {
  devices_.KeyDown(kKeyZ);
  devices_.KeyUp(kKeyZ);
  Read();
  EXPECT_EQ(input_.buttonEdge[4], 1);
  EXPECT_EQ(input_.buttonHeld[4], 0);
}

TEST_F(KeyboardReadTest, SystemKeyEdgeWhileAnotherKeyIsHeld) {
  devices_.KeyDown(kKeyRightArrow);
  Read();
  devices_.KeyDown(kKeyM);
  Read();
  EXPECT_EQ(input_.buttonHeld[3], 1);
  EXPECT_EQ(input_.buttonEdge[3], 0);
  EXPECT_EQ(input_.systemEdge[3], 1);
}

TEST_F(KeyboardReadTest, TenEventsAFrameAndTheRestInOrderLater) {
  // Twelve presses: the first ten this frame, the last two in the next.
  const KeyCode keys[] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D, 0x2E, 0x1E, 0x1F, 0x20, 0x2F, 0x30};
  for (KeyCode key : keys) devices_.KeyDown(key);
  Read();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(input_.buttonEdge[i], i < 10 ? 1 : 0) << i;
  Read();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(input_.buttonEdge[i], i < 10 ? 0 : 1) << i;
  EXPECT_EQ(input_.buttonHeld[11], 1);
}

TEST_F(KeyboardReadTest, RepeatedPressesAreOneEvent) {
  for (int i = 0; i < 40; ++i) devices_.KeyDown(kKeyA);
  devices_.KeyUp(kKeyA);
  devices_.KeyUp(kKeyA);  // a release of a key not down
  EXPECT_EQ(devices_.Devices().front()->queue.Size(), 2);
}

TEST_F(KeyboardReadTest, APauseGivesAHeldKeyANewEdge) {
  devices_.KeyDown(kKeyA);
  Read();
  devices_.ZeroDeviceStates();
  // The key is released and pressed again while paused; the press counts as new.
  devices_.KeyUp(kKeyA);
  devices_.KeyDown(kKeyA);
  Read();
  EXPECT_EQ(input_.buttonEdge[7], 1);
  EXPECT_EQ(input_.buttonHeld[7], 1);
}

TEST_F(KeyboardReadTest, ClearingReadsThenDropsEveryFlag) {
  devices_.KeyDown(kKeyA);
  input_.rotateX = 300.0f;
  input_.requestSaveLog = 1;
  ClearInputState(&devices_, input_, published_);
  EXPECT_EQ(input_.buttonHeld[7], 0);
  EXPECT_EQ(input_.buttonEdge[7], 0);
  EXPECT_EQ(devices_.Devices().front()->queue.Size(), 0);  // the press was read and used up
  EXPECT_EQ(input_.rotateX, 300.0f);
  EXPECT_EQ(input_.requestSaveLog, 1);
  devices_.KeyUp(kKeyA);
  Read();
  EXPECT_EQ(input_.buttonHeld[7], 0);
}

// The keyboard through Qt: a real widget window with the filter installed by the device set.
class KeyboardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    window_ = std::make_unique<QWidget>();
    child_ = new QWidget(window_.get());
    devices_.Create(window_.get(), DefaultActionMap());
    Send(window_.get(), QEvent::WindowActivate);
    ASSERT_TRUE(devices_.Foreground());
  }
  static void Send(QObject* to, QEvent::Type type) {
    QEvent event(type);
    QCoreApplication::sendEvent(to, &event);
  }
  static void SendKey(QObject* to, QEvent::Type type, int qtKey, bool autoRepeat = false) {
    QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(to, &event);
  }
  void Read() { UpdateInput(&devices_, input_, published_); }

  std::unique_ptr<QWidget> window_;
  QWidget* child_;
  CInputDeviceSet devices_;
  InputState input_{};
  PublishedInput published_{};
};

TEST_F(KeyboardWindowTest, FocusLossReleasesHeldKeys) {
  SendKey(child_, QEvent::KeyPress, Qt::Key_Up);
  SendKey(child_, QEvent::KeyPress, Qt::Key_M);
  Read();
  ASSERT_EQ(input_.buttonHeld[0], 1);
  ASSERT_EQ(input_.systemHeld[3], 1);

  Send(window_.get(), QEvent::WindowDeactivate);
  // The releases happen elsewhere and never reach the window.
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 0);
  EXPECT_EQ(input_.systemHeld[3], 0);

  // Keys pressed in another window are not ours; back in the foreground they count again.
  SendKey(child_, QEvent::KeyPress, Qt::Key_Up);
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 0);
  Send(window_.get(), QEvent::WindowActivate);
  SendKey(child_, QEvent::KeyRelease, Qt::Key_Up);
  SendKey(child_, QEvent::KeyPress, Qt::Key_Up);
  Read();
  EXPECT_EQ(input_.buttonHeld[0], 1);
  EXPECT_EQ(input_.buttonEdge[0], 1);
}

TEST_F(KeyboardWindowTest, PopupMenuTakingTheFocusReleasesKeys) {
  SendKey(child_, QEvent::KeyPress, Qt::Key_Z);
  Read();
  ASSERT_EQ(input_.buttonHeld[4], 1);
  QFocusEvent focusOut(QEvent::FocusOut, Qt::PopupFocusReason);
  QCoreApplication::sendEvent(child_, &focusOut);
  Read();
  EXPECT_EQ(input_.buttonHeld[4], 0);
}

TEST_F(KeyboardWindowTest, ShortcutKeysStillReachTheDevices) {
  // A key that a menu shortcut takes arrives only as ShortcutOverride, never as a key press.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_O, Qt::ControlModifier);
  QCoreApplication::sendEvent(child_, &override);
  Read();
  EXPECT_EQ(input_.actionHeld[4], 1);  // O is Zoom-out
  EXPECT_EQ(input_.actionEdge[4], 1);
  // When no shortcut took it the press follows the override: still one press.
  SendKey(child_, QEvent::KeyPress, Qt::Key_O);
  Read();
  EXPECT_EQ(input_.actionEdge[4], 0);
  SendKey(child_, QEvent::KeyRelease, Qt::Key_O);
  Read();
  EXPECT_EQ(input_.actionHeld[4], 0);
}

TEST_F(KeyboardWindowTest, AutoRepeatAndOtherWindowsAreIgnored) {
  SendKey(child_, QEvent::KeyPress, Qt::Key_Z);
  SendKey(child_, QEvent::KeyRelease, Qt::Key_Z, true);
  SendKey(child_, QEvent::KeyPress, Qt::Key_Z, true);
  QWidget other;
  SendKey(&other, QEvent::KeyRelease, Qt::Key_Z);
  Read();
  EXPECT_EQ(input_.buttonHeld[4], 1);
}

}  // namespace
