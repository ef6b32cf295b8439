// The application object's life on headless stand-ins: the eye it starts with, the stored settings it
// starts with and leaves behind, and the input devices it owns.
#include "app/program/sim_application.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/scene/camera.h"
#include "model/model_tables.h"
#include "physics/chip.h"
#include "platform/input/input_device_set.h"
#include "platform/input/key_code.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "tests/app/app_test_fixture.h"

namespace {

using ApplicationLifetimeTest = app_test::AppTest;

TEST_F(ApplicationLifetimeTest, TheEyeStartsBehindAndAboveTheModel) {
  ASSERT_TRUE(Start());
  const Vector3 core = g_ModelTables.chips[0]->position;
  EXPECT_EQ(g_Camera.eye.lookAt.x, core.x);
  EXPECT_EQ(g_Camera.eye.eye.x, core.x - 50.0f);
  EXPECT_EQ(g_Camera.eye.eye.y, core.y + 50.0f);
  EXPECT_EQ(g_Camera.eye.eye.z, core.z - 20.0f);
  EXPECT_EQ(g_Camera.scriptEye.eye.y, g_Camera.eye.eye.y);
}

// Stored settings and what the program runs with.
TEST_F(ApplicationLifetimeTest, TheProgramStartsWithTheStoredSettingsMadeSafe) {
  struct Case {
    const char* name;
    std::string ini;
    int width, height;
    std::uint32_t interval;
    float fog;
    bool soundOpened;
  };
  const Case cases[] = {
      {"missing: the built-in values", "", 640, 480, 33, 600.0f, true},
      {"in range", "Width=800\nHeight=600\nLimidFPS=0\nFogLevel=1200\nSound=0\n", 800, 600, 0, 1200.0f, false},
      {"too small", "Width=100\nHeight=50\n", 160, 120, 33, 600.0f, true},
      {"too large", "Width=99999\nHeight=4294967295\nLimidFPS=123456\nFogLevel=999999\n", 16384, 16384, 1000, 4800.0f,
       true},
      {"wrong type", "Width=wide\nHeight=1.5\nLimidFPS=fast\nSound=yes\n", 640, 480, 33, 600.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.ini);
    midi.calls.clear();
    settingsFile = std::make_unique<SettingsStore>(settingsPath);
    app = std::make_unique<CSimApplication>(FrameworkServices{clock, ui, devices, pump}, app_test::kBin,
                                            SimServices{.settings = *settingsFile, .midi = midi,
                                                        .input = &input, .network = &network});
    EXPECT_EQ(app->creationWidth, c.width);
    EXPECT_EQ(app->creationHeight, c.height);
    EXPECT_EQ(app->frameInterval, c.interval);
    EXPECT_EQ(app->settings.fogLevel, c.fog);
    ASSERT_EQ(app->Create(), kOk);
    EXPECT_EQ(midi.IsOpen(), c.soundOpened);
    EXPECT_EQ(app->Window()->IsChecked(kCmdSound), c.soundOpened);
    EXPECT_EQ(app->Window()->IsChecked(kCmdLimitFps), c.interval != 0);
    app->CloseDevice();
    app.reset();
  }
}

TEST_F(ApplicationLifetimeTest, ValuesChangedInTheProgramAreInTheFileAfterShutDown) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(midi.IsOpen());
  app->HandleMessage({WindowMessage::Command, kCmdLimitFps});
  app->settings.fogLevel = 2400.0f;
  app->CloseDevice();
  EXPECT_FALSE(midi.IsOpen());  // the sound is closed at the end
  app.reset();
  SettingsStore stored(settingsPath);
  std::uint32_t interval = 99, fog = 0, width = 0;
  ReadRegInt(stored, "LimidFPS", interval, 99);
  ReadRegInt(stored, "FogLevel", fog, 0);
  ReadRegInt(stored, "Width", width, 0);
  EXPECT_EQ(interval, 0u);
  EXPECT_EQ(fog, 2400u);
  EXPECT_EQ(width, 640u);
  std::string folder;
  ReadRegString(stored, "CurrWorkDir", folder, 260, "");
  EXPECT_FALSE(folder.empty());
}

// The application's own input devices: made by the set-up, read by UpdateInput, their stored states
// zeroed by a pause (so a key still held gives a new edge on its next event), freed by the final
// clean-up.
TEST_F(ApplicationLifetimeTest, TheApplicationOwnsItsInputDevices) {
  ASSERT_TRUE(Start());
  ASSERT_NE(app->InputDevices(), nullptr);
  CInputDeviceSet& devices = *app->InputDevices();
  devices.SetForeground(true);
  InputState state{};
  devices.KeyDown(kKeyUp);
  app->UpdateInput(state);
  EXPECT_EQ(state.buttonHeld[0], 1);
  EXPECT_EQ(state.buttonEdge[0], 1);
  app->UpdateInput(state);
  EXPECT_EQ(state.buttonEdge[0], 0);

  app->Pause(1);
  const DeviceInputState& keyboard = *devices.Devices().front()->state;
  EXPECT_EQ(keyboard.button[0], 0);
  app->Pause(0);
  EXPECT_EQ(app->PauseCount(), 0u);

  app->ClearInputState(state);
  EXPECT_EQ(state.buttonHeld[0], 0);
  app->CloseDevice();
  EXPECT_EQ(app->InputDevices(), nullptr);
}

}  // namespace
