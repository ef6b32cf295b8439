// The simulator's accelerator keys pressed as a user presses them: real X key events (sent with xdotool
// through the XTEST extension) into the program's window while its 3-D view has the keyboard focus, the
// normal state after start-up. Each press runs its command once. Also the Regulation menu's checks at
// start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/scene/camera.h"
#include "app/program/sim_application.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scoped_env.h"
#include "tests/support/qt_idle_pump.h"
#include "tests/support/qt_wait.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDeadlineMs = 20000;

int RunCommand(const std::string& command) { return std::system(command.c_str()); }

// Notes the release of one key anywhere in the program: the sign that its press has been handled.
class KeyReleaseWatch : public QObject {
 public:
  explicit KeyReleaseWatch(int key) : key_(key) { qApp->installEventFilter(this); }
  ~KeyReleaseWatch() override { qApp->removeEventFilter(this); }
  bool seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key_) seen = true;
    return QObject::eventFilter(watched, event);
  }

 private:
  int key_;
};

class AcceleratorKeysGui : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || RunCommand("command -v xdotool >/dev/null") != 0) {
      GTEST_SKIP() << "needs a display and xdotool";
    }
    TestApplication();
    runtime_ = fs::temp_directory_path() / ("vantor_keys_gui_" + std::to_string(getpid()));
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    runtimeEnv_.emplace("XDG_RUNTIME_DIR", runtime_.string());
    app_ = std::make_unique<CSimApplication>(sim_.Framework(pump_),
                                             fs::path(VANTOR_BIN_DIR), sim_.Services());
    ASSERT_EQ(app_->Create(), kOk) << app_->LastError();
    ASSERT_TRUE(FocusTheView());
  }
  void TearDown() override {
    if (app_) app_->CloseDevice();
    app_.reset();
    std::filesystem::current_path(VANTOR_BIN_DIR);
    runtimeEnv_.reset();
    if (!runtime_.empty()) fs::remove_all(runtime_);
  }

  // The window active and its view holding the keyboard focus, as after start-up or a click into the
  // picture.
  bool FocusTheView() {
    MainWindow& window = *app_->Window();
    QWidget* view = window.View();
    QElapsedTimer asked;
    return QtWaitFor([&] {
      if (QApplication::activeWindow() == &window && QApplication::focusWidget() == view) return true;
      // Asked again now and then: a window that is still being shown cannot take the focus yet.
      if (!asked.isValid() || asked.elapsed() > 250) {
        window.raise();
        window.activateWindow();
        if (QApplication::activeWindow() != &window) {
          // Without a window manager the X server's focus is set directly, as a manager would on a click.
          RunCommand("xdotool windowfocus " + std::to_string(window.winId()) + " 2>/dev/null");
        }
        view->setFocus();
        asked.start();
      }
      return false;
    }, kDeadlineMs);
  }

  // Presses `keys` (xdotool's names, e.g. "F4" or "alt+Return") on the X server and waits until the
  // program has seen the release of `qtKey`.
  void Press(const std::string& keys, int qtKey) {
    KeyReleaseWatch watch(qtKey);
    ASSERT_EQ(RunCommand("xdotool key " + keys), 0) << keys;
    ASSERT_TRUE(QtWaitFor([&] { return watch.seen; }, kDeadlineMs)) << keys << " never arrived";
  }

  QtIdlePump pump_;
  TestSimServices sim_;
  fs::path runtime_;
  std::optional<ScopedEnv> runtimeEnv_;
  std::unique_ptr<CSimApplication> app_;
};

TEST_F(AcceleratorKeysGui, TheRegulationItemsAreCheckedAtStartAsTheRulesAre) {
  const struct {
    std::uint16_t command;
    std::uint8_t Regulation::*flag;
  } rows[] = {{kCmdGravity, &Regulation::gravity}, {kCmdAir, &Regulation::air},
              {kCmdWheelTorque, &Regulation::wheelTorque}, {kCmdJet, &Regulation::jet},
              {kCmdUnbreakable, &Regulation::unbreakable}, {kCmdScript, &Regulation::script},
              {kCmdCcd, &Regulation::ccd}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    EXPECT_EQ(g_Regulation.*row.flag, 1);
    EXPECT_TRUE(app_->Window()->IsChecked(row.command));
  }
}

TEST_F(AcceleratorKeysGui, ToggleKeysInTheViewRunTheirCommandOnce) {
  std::int32_t& shadow = app_->settings.showFlags.showShadowFlag;
  const std::int32_t shadowBefore = shadow;
  Press("F4", Qt::Key_F4);
  EXPECT_EQ(shadow, shadowBefore == 0 ? 1 : 0);
  EXPECT_EQ(app_->Window()->IsChecked(kCmdShowShadow), shadow != 0);
  Press("F4", Qt::Key_F4);
  EXPECT_EQ(shadow, shadowBefore);

  ASSERT_EQ(g_Regulation.gravity, 1);
  Press("1", Qt::Key_1);
  EXPECT_EQ(g_Regulation.gravity, 0);
  EXPECT_FALSE(app_->Window()->IsChecked(kCmdGravity));
  Press("1", Qt::Key_1);
  EXPECT_EQ(g_Regulation.gravity, 1);
  EXPECT_TRUE(app_->Window()->IsChecked(kCmdGravity));
}

TEST_F(AcceleratorKeysGui, AltEnterSwitchesToFullScreenAndBack) {
  MainWindow& window = *app_->Window();
  ASSERT_TRUE(app_->windowed);
  // The window's first size has settled: the frames run (a size change pauses them, and the switch
  // waits for them).
  ASSERT_TRUE(QtWaitFor([&] { return app_->ready; }, kDeadlineMs));
  Press("alt+Return", Qt::Key_Return);
  EXPECT_FALSE(app_->windowed);
  EXPECT_TRUE(window.IsFullScreen());
  // The switch shows the window anew: the keyboard goes to it again, as a window manager would give it.
  ASSERT_EQ(RunCommand("xdotool windowfocus --sync " + std::to_string(window.winId())), 0);
  ASSERT_TRUE(QtWaitFor([&] { return app_->ready; }, kDeadlineMs));
  Press("alt+Return", Qt::Key_Return);
  EXPECT_TRUE(app_->windowed);
  EXPECT_FALSE(window.IsFullScreen());
}

TEST_F(AcceleratorKeysGui, AViewKeyStepsTheTargetOnceWithTwoModels) {
  const fs::path model = runtime_ / "two_models.txt";
  std::ofstream(model) << "Val {\n}\nKey {\n}\nBody {\n Core() {\n  N:Chip() {\n  }\n }\n Core() {\n  S:Chip() {\n  }\n }\n}\n";
  ASSERT_EQ(app_->Models().OpenModelFile(model.string()), 0);
  int second = -1;
  for (int i = 1; i < g_ModelTables.chipCount; ++i) {
    if (g_ModelTables.chips[i]->type == ChipType::kCore) second = i;
  }
  ASSERT_GT(second, 0);
  ASSERT_TRUE(FocusTheView());
  g_Camera.viewTarget = 0;

  // F9 from another view only selects view B; F9 again steps to the second model, and again back.
  ASSERT_NE(g_Camera.viewMode, 1);
  Press("F9", Qt::Key_F9);
  EXPECT_EQ(g_Camera.viewMode, 1);
  EXPECT_EQ(g_Camera.viewTarget, 0);
  Press("F9", Qt::Key_F9);
  EXPECT_EQ(g_Camera.viewTarget, second);
  Press("F9", Qt::Key_F9);
  EXPECT_EQ(g_Camera.viewTarget, 0);
}

}  // namespace
