// The menu and accelerator commands: each flips its setting with the item's check, sets its request,
// or selects a view.
#include "app/menus/menu_commands.h"

#include <gtest/gtest.h>

#include "app/scene/camera.h"
#include "app/frame/frame_state.h"
#include "app/menus/command_requests.h"
#include "model/model_chips.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "tests/app/app_test_fixture.h"

namespace {

using app_test::AppTest;

// Each test starts a full application on the headless services; Command sends the same Command
// window message that a menu click or an accelerator produces, and Checked reads the check mark
// the window now shows for that item.
class MenuCommandsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(Start());
  }
  void Command(std::uint16_t command) { app->HandleMessage({WindowMessage::Command, command}); }
  bool Checked(std::uint16_t command) { return app->Window()->IsChecked(command); }
};

TEST_F(MenuCommandsTest, TogglesFlipTheirSettingAndCheck) {
  AppSettings& s = app->settings;
  // Pairs each toggle command with the int32 it flips; the flags live in the app's settings, in
  // g_CommandRequests and in g_Frame, so the one table covers toggles kept in all three places.
  const struct {
    std::uint16_t command;
    std::int32_t* flag;
  } rows[] = {
      {kCmdShowShadow, &s.showFlags.showShadowFlag}, {kCmdShowDust, &s.showFlags.showDustFlag},
      {kCmdShowCowl, &s.showFlags.showCowl},         {kCmdShowGhost, &s.showGhost},
      {kCmdDithering, &s.showFlags.ditherFlag},      {kCmdTextureAlpha, &s.showFlags.textureAlpha},
      {kCmdShowBackFaces, &s.showBackFaces},         {kCmdShowMeter, &s.showFlags.showMeter},
      {kCmdShowRegulation, &s.showFlags.showRegulation}, {kCmdShowMessage, &s.showFlags.showMessage},
      {kCmdShowVariable, &s.showFlags.showVariable}, {kCmdShowExternalForce, &g_CommandRequests.showExternalForce},
      {kCmdAbout, &g_Frame.showAbout},                     {kCmdSound, &s.soundOn},
  };
  // Each command is sent twice, which puts the flag back where it was; the globals in the table
  // then stay as they were for the following rows and for later tests.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    const std::int32_t before = *row.flag;
    Command(row.command);
    EXPECT_EQ(*row.flag, before == 0 ? 1 : 0);
    // The menu check follows the flag: it shows exactly when the flag is non-zero after the first
    // toggle.
    EXPECT_EQ(Checked(row.command), *row.flag != 0);
    Command(row.command);
    EXPECT_EQ(*row.flag, before == 0 ? 0 : 1);
  }
}

TEST_F(MenuCommandsTest, RequestsAreSetAndTheDialogRequestsCancelWhenGivenTwice) {
  const struct {
    std::uint16_t command;
    // A pointer to a member of InputState, so that one table can read each request from
    // app->input.
    std::int32_t InputState::*flag;
  } rows[] = {
      {kCmdOpenChips, &InputState::requestOpenChips},         {kCmdOpenLand, &InputState::requestOpenLand},
      {kCmdOpenGame, &InputState::requestOpenGame},           {kCmdOpenScenario, &InputState::requestOpenScenario},
      {kCmdCloseScenario, &InputState::requestCloseScenario}, {kCmdReloadChips, &InputState::requestReloadChips},
      {kCmdConfigDisplay, &InputState::requestConfigDisplay}, {kCmdConfigureInput, &InputState::requestConfigureInput},
      {kCmdLoadLog, &InputState::requestLoadLog},
  };
  for (const auto& row : rows) {
    Command(row.command);
    EXPECT_EQ(app->input.*row.flag, 1) << row.command;
  }
  // These three dialog requests toggle: a second command before the frame clears the request it
  // set, so the dialog is not opened.
  for (auto [command, flag] : {std::pair{kCmdExtra, &g_CommandRequests.settingRequest}, std::pair{kCmdShowModelData, &g_CommandRequests.modelDataRequest},
                               std::pair{kCmdNetwork, &g_CommandRequests.netDialogRequest}}) {
    Command(command);
    EXPECT_EQ(*flag, 1);
    Command(command);
    EXPECT_EQ(*flag, 0);
  }
  Command(kCmdOnMode);
  EXPECT_EQ(g_CommandRequests.onModeRequest, 1);
  // Nothing recorded: Save Log says so and asks for no dialog.
  Command(kCmdSaveLog);
  EXPECT_EQ(app->input.requestSaveLog, 0);
  ASSERT_EQ(ui.texts.size(), 1u);
  EXPECT_EQ(ui.texts[0], "No Log-Data!");
}

// The frame interval starts at 33; Limit FPS switches it to 0 and clears the check, while the
// world's step stays at 1/30 s, so the simulation step does not depend on the limit.
TEST_F(MenuCommandsTest, LimitTwiceReturnsTo33AndResetSettingRestoresTheDisplay) {
  ASSERT_EQ(app->frameInterval, 33u);
  Command(kCmdLimitFps);
  EXPECT_EQ(app->frameInterval, 0u);
  EXPECT_FALSE(Checked(kCmdLimitFps));
  EXPECT_FLOAT_EQ(g_World.frameTime, 1.0f / 30.0f);
  Command(kCmdLimitFps);
  EXPECT_EQ(app->frameInterval, 33u);
  EXPECT_TRUE(Checked(kCmdLimitFps));

  Command(kCmdShowShadow);
  Command(kCmdShowGhost);
  Command(kCmdSound);
  Command(kCmdLimitFps);
  Command(kCmdShowMeter);
  const std::int32_t meter = app->settings.showFlags.showMeter;
  // Reset Setting restores shadow on, ghost off, sound on with its check, and the 33 interval; the
  // meter flag it leaves alone, so the value from before the reset is expected.
  Command(kCmdResetSetting);
  EXPECT_EQ(app->settings.showFlags.showShadowFlag, 1);
  EXPECT_EQ(app->settings.showGhost, 0);
  EXPECT_EQ(app->settings.soundOn, 1);
  EXPECT_TRUE(Checked(kCmdSound));
  EXPECT_EQ(app->frameInterval, 33u);
  EXPECT_EQ(app->settings.showFlags.showMeter, meter);  // not the reset's
}

// Turning gravity off zeroes both the regulation flag and the world's gravity; turning it on again
// restores -9.807 on y.
TEST_F(MenuCommandsTest, RegulationTogglesReachTheWorld) {
  Command(kCmdGravity);
  EXPECT_EQ(g_Regulation.gravity, 0);
  EXPECT_FLOAT_EQ(g_World.gravity.y, 0.0f);
  EXPECT_FALSE(Checked(kCmdGravity));
  Command(kCmdGravity);
  EXPECT_FLOAT_EQ(g_World.gravity.y, -9.807f);
  const std::uint8_t unbreakable = g_Regulation.unbreakable;
  // The world's breakable flag takes the value Unbreakable had before the toggle, so it is the
  // opposite of the new Unbreakable; the second toggle restores both for later tests.
  Command(kCmdUnbreakable);
  EXPECT_EQ(g_World.breakable, unbreakable);  // breakable exactly when Unbreakable went off
  Command(kCmdUnbreakable);
}

TEST_F(MenuCommandsTest, AViewKeyForTheViewInUseStepsThroughTheModels) {
  // Two loose roots besides the model: chips without a parent.
  Command(kCmdViewC);
  EXPECT_EQ(g_Camera.viewMode, 2);
  EXPECT_TRUE(Checked(kCmdViewC));
  EXPECT_FALSE(Checked(kCmdViewA));
  const int target = g_Camera.viewTarget;
  Command(kCmdViewC);
  // Model 0 is the only tree: the step finds nothing and comes back to model 0.
  EXPECT_EQ(g_Camera.viewTarget, NextViewTarget(target));
  EXPECT_EQ(g_Camera.viewTarget, 0);
  EXPECT_FALSE(Checked(kCmdUserView));
}

}  // namespace
