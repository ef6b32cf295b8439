// The keyboard drives the model after the window changed: real X key events (xdotool, through the
// XTEST extension) hold Up, the start model's forward key, and its ENGINE variable rises, before and
// after each change a user makes to the window under a window manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>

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
         Key("keydown Return");
         RunFrames(5);
         Key("keyup Return");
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

}  // namespace
