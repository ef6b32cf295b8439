// The two Lua scripts in the running application: the start scenario "System.vts" and a model's LUA
// block, started at start-up, called by the scene operations in their order, closed at shut-down.
#include "app/app_scripts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/scenario_commands.h"
#include "app/scene_placement.h"
#include "app/sim_application.h"
#include "model/model_reader.h"
#include "model/model_variables.h"
#include "platform/render/recording_device.h"
#include "platform/time/clock.h"
#include "script/lua_model_host.h"
#include "script/lua_scenario_host.h"
#include "script/script_error.h"
#include "script/script_text_lines.h"
#include "tests/qt_test_app.h"

namespace {

const std::filesystem::path kBin = VANTOR_BIN_DIR;

class QuietUi : public Ui {
 protected:
  void RunMessageBox(const std::string&, const std::string&, MessageIcon) override {}
};

class IdlePump : public EventPump {
 public:
  void ProcessPending() override {}
  void WaitForEvents(int) override {}
};

class AppScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
  void TearDown() override { std::filesystem::current_path(kBin); }
  FrameworkServices Services() { return {&clock, &ui, &devices, &pump}; }

  ManualClock clock{1000};
  QuietUi ui;
  RecordingDeviceFactory devices;
  IdlePump pump;
};

TEST_F(AppScriptsTest, TheStartScenarioRunsItsTripPanel) {
  CSimApplication app(Services(), kBin);
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_NE(g_SystemLua, nullptr) << g_SystemError.Text();
  EXPECT_TRUE(ScenarioRunning());
  ASSERT_EQ(app.DrawFrame(), kOk);  // the frame drawing calls the scenario's OnFrame
  EXPECT_EQ(g_SystemError.code, 0) << g_SystemError.Text();
  EXPECT_EQ(g_SystemTextLines.Line(0).substr(0, 6), "Speed ");
  EXPECT_EQ(g_SystemTextLines.Line(0).substr(g_SystemTextLines.Line(0).size() - 4), "km/h");
  EXPECT_EQ(g_SystemTextLines.Line(1), "Trip 0.00 m");
  CallScenarioEntry("OnMode");
  CallScenarioEntry("OnFrame");
  EXPECT_EQ(g_SystemTextLines.Line(0).substr(g_SystemTextLines.Line(0).size() - 3), "m/s");
  app.CloseDevice();
  EXPECT_EQ(g_SystemLua, nullptr);
}

TEST_F(AppScriptsTest, StartUpFailsWithoutTheScenarioFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantor_app_no_scenario";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Data");
  std::filesystem::copy(kBin / "Resources", folder / "Resources", std::filesystem::copy_options::recursive);
  std::filesystem::remove(folder / "Resources" / "System.vts");
  {
    CSimApplication app(Services(), folder);
    EXPECT_NE(app.Create(), kOk);
    app.CloseDevice();
  }
  std::filesystem::current_path(kBin);
  std::filesystem::remove_all(folder);
}

// The scenario doubles SPEED in OnInit and adds 1 in OnReset; the model's script counts its frames
// in a Lua variable and writes them to FRAMES, and adds 10 to SPEED in OnInit and OnReset.
constexpr char kScenario[] = R"(
function OnInit() SPEED = SPEED * 2 end
function OnReset() SPEED = SPEED + 1 end)";
constexpr char kModel[] = R"(Val { SPEED(default=3, max=1000) FRAMES() }
Key { }
Body { Core() { } }
Lua {
frames = 0
function OnInit() SPEED = SPEED + 10 end
function OnReset() SPEED = SPEED + 10 end
function OnFrame() frames = frames + 1 FRAMES = frames end
}
)";

TEST_F(AppScriptsTest, SceneOperationsMakeTheModelsStateAnewAndCallTheScenarioFirst) {
  CSimApplication app(Services(), kBin);
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  g_SystemScriptText = kScenario;
  ASSERT_EQ(StartScenario(), 0) << g_SystemError.Text();
  ASSERT_EQ(LoadModelText(kModel, false), kModelOk);
  ASSERT_NE(g_ModelLua, nullptr) << g_ScriptError.Text();
  const int speed = FindVariable("SPEED");
  const int frames = FindVariable("FRAMES");

  ResetVariablesToDefaults();
  InitScene(0.0f, 1);
  EXPECT_EQ(g_Variables[speed].value, 16.0f);  // (3 * 2) + 10: the scenario's OnInit first
  RunModelLuaFrame();
  ASSERT_EQ(app.DrawFrame(), kOk);  // the frame drawing runs the model's LUA block too
  EXPECT_EQ(g_Variables[frames].value, 2.0f);

  ResetModels(0.0f, 0.0f);  // variables to their defaults, a fresh state, then OnReset
  EXPECT_EQ(g_Variables[speed].value, 14.0f);  // (3 + 1) + 10
  CallModelLua(g_ModelLua, "OnFrame");
  EXPECT_EQ(g_Variables[frames].value, 1.0f);  // the top level ran again

  CallModelLua(g_ModelLua, "OnFrame");
  const float speedBefore = g_Variables[speed].value;
  ResetScripts();  // the Reset action: a fresh state, then OnReset of both
  EXPECT_EQ(g_Variables[speed].value, speedBefore + 11.0f);
  CallModelLua(g_ModelLua, "OnFrame");
  EXPECT_EQ(g_Variables[frames].value, 1.0f);
  app.CloseDevice();
  EXPECT_EQ(g_ModelLua, nullptr);
}

}  // namespace

namespace {

TEST_F(AppScriptsTest, OpenScenarioRunsTheFileAndAFileThatCannotBeReadRestartsThePreviousOne) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vantor_app_scenario_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "race.vts") << "laps = (laps or 0) + 1\nfunction OnFrame() out(0, 'race ', laps) end\n";
  EXPECT_TRUE(OpenScenarioFile(folder / "race.vts"));
  CallScenarioEntry("OnFrame");
  EXPECT_EQ(g_SystemTextLines.Line(0), "race 1.00");
  EXPECT_FALSE(OpenScenarioFile(folder / "missing.vts"));
  CallScenarioEntry("OnFrame");
  EXPECT_EQ(g_SystemTextLines.Line(0), "race 1.00");  // started again from its top level
  CloseSystemLua();
  std::filesystem::remove_all(folder);
}

}  // namespace
