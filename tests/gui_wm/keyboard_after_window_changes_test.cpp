// The keyboard drives the model after the window changed: real X key events (xdotool, through the
// XTEST extension) hold Up, the start model's forward key, and its ENGINE variable rises, before and
// after each change a user makes to the window under a window manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <signal.h>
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
    const int engine = FindVariable(g_ModelTables, "ENGINE");
    return engine >= 0 ? g_ModelTables.variables[engine].value : -1.0f;
  }

  void Key(const std::string& action) { ASSERT_EQ(RunShell("xdotool " + action), 0) << action; }

  // Stops the window manager for its lifetime: requests to it wait until it goes on.
  class HeldWindowManager {
   public:
    HeldWindowManager() { kill(WindowManagerPid(), SIGSTOP); }
    ~HeldWindowManager() { kill(WindowManagerPid(), SIGCONT); }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;
  };

  // After a switch: the window settles mapped in the program's mode; back in the window (with one more
  // switch when it ended in full screen) it is at `place`, the view has the keyboard and Up drives.
  void ExpectMappedInPlaceAndDriving(const QRect& place) {
    ASSERT_TRUE(RunFramesUntil([&] { return Settled(); })) << "windowed " << app_->windowed << ", the window never settled";
    EXPECT_TRUE(Mapped()) << "the window is not mapped";
    if (!app_->windowed) {
      // Back to the window, to see its place.
      Key("key alt+Return");
      ASSERT_TRUE(RunFramesUntil([&] { return app_->windowed && Settled(); })) << "no way back to the window";
    }
    EXPECT_TRUE(RunFramesUntil([&] { return Window().frameGeometry() == place; }))
        << "the window is at " << Window().frameGeometry().x() << "," << Window().frameGeometry().y() << " "
        << Window().frameGeometry().width() << "x" << Window().frameGeometry().height() << ", not at " << place.x()
        << "," << place.y() << " " << place.width() << "x" << place.height();
    ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard(); })) << "the view did not get the keyboard back";
    ExpectUpDrivesTheCar();
  }

  // Holds Up until the engine is well above its rest, then lets go and waits until it has drifted back.
  void ExpectUpDrivesTheCar() {
    ASSERT_GE(FindVariable(g_ModelTables, "ENGINE"), 0);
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
       [&] { return !app_->windowed && Settled(); }},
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
       [&] { return app_->windowed && Settled(); }},
      {"Alt+Enter twice more",
       [&] {
         Key("key alt+Return");
         // A press that comes before the window manager has carried out the switch is dropped.
         ASSERT_TRUE(RunFramesUntil([&] { return !app_->windowed && Settled(); }));
         Key("key alt+Return");
       },
       [&] { return app_->windowed && Settled(); }},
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
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"Alt+Enter held for two seconds",
       [&] {
         Key("keydown alt+Return");
         RunFramesFor(2000);
         Key("keyup Return");
         Key("keyup alt");
       }},
      {"six presses 60 ms apart",
       [&] {
         for (int i = 0; i < 6; ++i) {
           Key("key --delay 0 alt+Return");
           RunFramesFor(60);
         }
       }},
      {"twenty presses at once", [&] { Key("key --delay 0 --repeat 20 --repeat-delay 0 alt+Return"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.make();
    ExpectMappedInPlaceAndDriving(place);
  }
}

// A busy machine: the window manager carries out the program's requests late, after the program has
// made further switches. The manager is held still while the switches are made and then takes them
// all at once.
TEST_F(KeyboardAfterWindowChanges, SwitchesTheWindowManagerCarriesOutLateLeaveTheWindowInPlace) {
  ASSERT_GT(WindowManagerPid(), 0);
  Open();
  ASSERT_TRUE(RunFramesUntil([&] { return ViewHasTheKeyboard() && app_->windowed && Settled(); }))
      << "the window manager gave no keyboard";
  RunFrames(5);
  const QRect place = Window().frameGeometry();
  const auto toggle = [&] {
    ASSERT_TRUE(RunFramesUntil([&] { return app_->ready; }));
    const bool windowed = app_->windowed;
    app_->HandleMessage({WindowMessage::Command, kCmdToggleFullScreen});
    ASSERT_NE(app_->windowed, windowed) << "the switch was not carried out";
  };
  const struct {
    const char* change;
    int settledSwitches;  // carried out by the manager at once, before it is held
    int lateSwitches;     // made while the manager is held
  } rows[] = {
      {"to full screen and back, and again, all late", 0, 4},
      {"to full screen in time, then back, full and back late", 1, 3},
      {"three switches late, ending in full screen", 0, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    for (int i = 0; i < row.settledSwitches; ++i) {
      toggle();
      ASSERT_TRUE(RunFramesUntil([&] { return Settled(); }));
    }
    {
      const HeldWindowManager held;
      for (int i = 0; i < row.lateSwitches; ++i) toggle();
    }
    ExpectMappedInPlaceAndDriving(place);
  }
}

}  // namespace
