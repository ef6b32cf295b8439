// The keyboard drives the model after the window changed: real X key events (xdotool, through the
// XTEST extension) hold Up, the start model's forward key, and its ENGINE variable rises, before and
// after each change a user makes to the window under a window manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QWindow>

#include <unistd.h>

#include <functional>
#include <string>

#include "model/model_variables.h"
#include "app/menus/menu_state.h"
#include "resources/menu_commands.h"
#include "tests/gui_wm/wm_test_app.h"

namespace {

class KeyboardAfterWindowChanges : public WmTestApp {
 protected:
  float Engine() {
    const int engine = FindVariable("ENGINE");
    return engine >= 0 ? g_ModelTables.variables[engine].value : -1.0f;
  }

  void Key(const std::string& action) { ASSERT_EQ(RunShell("xdotool " + action), 0) << action; }

  // Holds Up until the engine is well above its rest, then lets go and waits until it has drifted back.
  void ExpectUpDrivesTheCar() {
    ASSERT_GE(FindVariable("ENGINE"), 0);
    ASSERT_TRUE(RunFramesUntil([&] { return Engine() == 0.0f; })) << "the engine never came to rest";
    Key("keydown Up");
    const bool rose = RunFramesUntil([&] { return Engine() >= 1000.0f; });
    Key("keyup Up");
    EXPECT_TRUE(rose) << "holding Up left the engine at " << Engine();
    ASSERT_TRUE(RunFramesUntil([&] { return Engine() == 0.0f; })) << "the engine did not come back to rest";
  }
};

TEST_F(KeyboardAfterWindowChanges, UpDrivesTheCarBeforeAndAfterEachChange) {
  Open();
  ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard(); })) << "the window manager gave no keyboard";
  ExpectUpDrivesTheCar();

  const struct {
    const char* change;
    std::function<void()> make;
    std::function<bool()> done;
  } changes[] = {
      {"Alt+Enter as one chord, to full screen",
       [&] { Key("key alt+Return"); },
       [&] { return !app_->windowed && app_->ready; }},
      {"Alt+Enter as slow separate presses, back to the window",
       [&] {
         Key("keydown alt");
         RunFrames(5);
         // Return goes down and up in one call: held across frames, a loaded machine can keep it down
         // past the key repeat delay, and its repeats are further switches (the test above).
         Key("keydown Return keyup Return");
         RunFrames(5);
         Key("keyup alt");
       },
       [&] { return app_->windowed && app_->ready; }},
      {"Alt+Enter twice more",
       [&] {
         Key("key alt+Return");
         ASSERT_TRUE(RunFramesUntil([&] { return !app_->windowed && app_->ready; }));
         Key("key alt+Return");
       },
       [&] { return app_->windowed && app_->ready; }},
      {"a resize by the window manager",
       [&] { Key("windowsize " + WindowId() + " 800 600"); },
       [&] { return app_->backBufferWidth == 800 && app_->ready; }},
      {"minimise and restore",
       [&] {
         Key("windowminimize --sync " + WindowId());
         Key("windowactivate --sync " + WindowId());
       },
       [&] { return app_->ready && !Window().isMinimized(); }},
      {"the View menu opened and closed by clicks",
       [&] {
         QMenuBar& bar = *Window().menuBar();
         QAction* view = nullptr;
         for (QAction* menu : bar.actions()) {
           if (menu->text() == "&View") view = menu;
         }
         ASSERT_NE(view, nullptr);
         const QPoint title = bar.mapToGlobal(bar.actionGeometry(view).center());
         Key("mousemove " + std::to_string(title.x()) + " " + std::to_string(title.y()) + " click 1");
         ASSERT_TRUE(RunFramesUntil([] { return QApplication::activePopupWidget() != nullptr; }));
         // A click into the picture closes it.
         const QPoint picture = Window().View()->mapToGlobal(Window().View()->rect().center());
         Key("mousemove " + std::to_string(picture.x()) + " " + std::to_string(picture.y()) + " click 1");
       },
       [&] { return QApplication::activePopupWidget() == nullptr && app_->ready; }},
      {"the Setting dialog opened and closed",
       [&] {
         app_->HandleMessage({WindowMessage::Command, kCmdExtra});
         ASSERT_TRUE(RunFramesUntil([&] {
           auto* dialog = dynamic_cast<QWidget*>(app_->Menus().setting.View());
           return dialog != nullptr && QApplication::activeWindow() == dialog;
         }));
         Key("key Escape");
       },
       [&] { return !app_->Menus().setting.IsOpen(); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.make();
    ASSERT_TRUE(RunFramesUntil(change.done)) << "the change did not happen";
    ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard(); })) << "the view did not get the keyboard back";
    ExpectUpDrivesTheCar();
  }
}

// Alt+Enter held past the key repeat delay (Xvfb repeats held keys, after 660 ms, 25 times a second)
// and a fast burst of presses: the window manager keeps the window through every switch. Afterwards
// the window is mapped, in the mode the program last switched to, back in its place when windowed, and
// Up drives the car.
TEST_F(KeyboardAfterWindowChanges, HeldOrBurstAltEnterLeavesTheWindowMappedInPlaceAndDriving) {
  Open();
  ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard() && Framed() && app_->ready; }))
      << "the window manager gave no keyboard";
  RunFrames(5);
  const QRect place = Window().frameGeometry();
  const auto runFramesFor = [&](int ms) {
    QElapsedTimer timer;
    timer.start();
    RunFramesUntil([&] { return timer.elapsed() >= ms; });
  };
  const auto mapped = [&] {
    return RunShell("xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " | grep -qx " + WindowId()) == 0;
  };
  // The window manager's state matches the program's mode, and no switch or resize is under way.
  const auto settled = [&] {
    const bool full = Window().windowHandle()->windowStates().testFlag(Qt::WindowFullScreen);
    return app_->ready && full == !app_->windowed && Window().IsFullScreen() == !app_->windowed &&
           (app_->windowed ? Framed() : Window().geometry() == Window().DesktopRect());
  };
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"Alt+Enter held for two seconds",
       [&] {
         Key("keydown alt+Return");
         runFramesFor(2000);
         Key("keyup Return");
         Key("keyup alt");
       }},
      {"six presses 60 ms apart",
       [&] {
         for (int i = 0; i < 6; ++i) {
           Key("key --delay 0 alt+Return");
           runFramesFor(60);
         }
       }},
      {"twenty presses at once", [&] { Key("key --delay 0 --repeat 20 --repeat-delay 0 alt+Return"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.make();
    ASSERT_TRUE(RunFramesUntil(settled)) << "windowed " << app_->windowed << ", the window never settled";
    EXPECT_TRUE(mapped()) << "the window is not mapped";
    if (!app_->windowed) {
      // Back to the window, to see its place.
      Key("key alt+Return");
      ASSERT_TRUE(RunFramesUntil([&] { return app_->windowed && settled(); })) << "no way back to the window";
    }
    EXPECT_TRUE(RunFramesUntil([&] { return Window().frameGeometry() == place; }))
        << "the window is at " << Window().frameGeometry().x() << "," << Window().frameGeometry().y() << ", not at "
        << place.x() << "," << place.y();
    ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard(); })) << "the view did not get the keyboard back";
    ExpectUpDrivesTheCar();
  }
}

}  // namespace
