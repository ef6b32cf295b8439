// The two Lua scripts in the running application: the start scenario "System.vts" and a model's LUA
// block, started at start-up, called by the scene operations in their order, closed at shut-down.
#include "app/bridges/app_scripts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/draw/hud.h"
#include "app/menus/scenario_commands.h"
#include "app/scene/scene_placement.h"
#include "app/program/sim_application.h"
#include "model/log_replay.h"
#include "model/model_reader.h"
#include "model/model_chips.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "platform/input/input_device_set.h"
#include "platform/render/recording_device.h"
#include "platform/time/clock.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"
#include "tests/app/headless_services.h"
#include "tests/app/recording_partners.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"
#include "tests/support/scratch_path.h"
#include "tests/support/test_settings_file.h"

namespace {

const std::filesystem::path kBin = VANTOR_BIN_DIR;

class AppScriptsTest : public ::testing::Test, protected HeadlessServices {
 protected:
  void SetUp() override { TestApplication(); }
  void TearDown() override { std::filesystem::current_path(kBin); }

};

// The scenario line that starts with "Speed ", or -1.
int SpeedLine() {
  for (int i = 0; i < kHudTextLines; ++i) {
    if (g_Script.systemTextLines.Line(i).substr(0, 6) == "Speed ") return i;
  }
  return -1;
}

TEST_F(AppScriptsTest, TheStartScenarioRunsItsTripPanel) {
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_NE(g_Script.systemLua, nullptr) << g_Script.systemError.Text();
  EXPECT_TRUE(ScenarioRunning());
  ASSERT_EQ(app.DrawFrame(), kOk);  // the frame drawing calls the scenario's OnFrame
  EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  const int speed = SpeedLine();
  ASSERT_GE(speed, 0);
  ASSERT_LT(speed + 2, kHudTextLines);
  EXPECT_EQ(g_Script.systemTextLines.Line(speed).substr(g_Script.systemTextLines.Line(speed).size() - 4), "km/h");
  EXPECT_EQ(g_Script.systemTextLines.Line(speed + 1), "Trip 0.00 m");
  EXPECT_EQ(g_Script.systemTextLines.Line(speed + 2).substr(0, 5), "Time ");
  CallScenarioEntry("OnMode");
  CallScenarioEntry("OnFrame");
  EXPECT_EQ(g_Script.systemTextLines.Line(speed).substr(g_Script.systemTextLines.Line(speed).size() - 3), "m/s");
  app.CloseDevice();
  EXPECT_EQ(g_Script.systemLua, nullptr);
}

TEST_F(AppScriptsTest, TheTripPanelCountsDrivingAndNotAStandingModelsRestlessness) {
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(33);
      ASSERT_EQ(app.RunFrame(), kOk);
    }
  };
  // The car drops onto the land and stands; twenty seconds later it has gone nowhere.
  frames(600);
  const int speed = SpeedLine();
  ASSERT_GE(speed, 0);
  EXPECT_EQ(g_Script.systemTextLines.Line(speed), "Speed 0.00 km/h");
  EXPECT_EQ(g_Script.systemTextLines.Line(speed + 1), "Trip 0.00 m");

  // Up held: it drives off, and the panel counts the way it goes.
  CInputDeviceSet& devices = *app.InputDevices();
  devices.SetForeground(true);
  const float startX = g_ModelTables.chips[0]->position.x, startZ = g_ModelTables.chips[0]->position.z;
  devices.KeyDown(kKeyUp);
  frames(150);
  devices.KeyUp(kKeyUp);
  const float driven = std::hypot(g_ModelTables.chips[0]->position.x - startX, g_ModelTables.chips[0]->position.z - startZ);
  ASSERT_GT(driven, 2.0f);
  const std::string tripLine(g_Script.systemTextLines.Line(speed + 1));
  const float trip = std::stof(tripLine.substr(5));
  EXPECT_GE(trip, driven - 0.5f) << tripLine;
  EXPECT_NE(g_Script.systemTextLines.Line(speed), "Speed 0.00 km/h");
  app.CloseDevice();
}

// A log loaded after a drive plays from its own start: the trip starts there, with the time.
TEST_F(AppScriptsTest, ALoadedLogStartsTheTripAtItsOwnStart) {
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(33);
      ASSERT_EQ(app.RunFrame(), kOk);
    }
  };
  frames(60);  // the car settles on the land
  // A recording of the car at rest, saved.
  g_Replay.logCommand = kLogCommandRecord;
  frames(30);
  g_Replay.logCommand = kLogCommandStop;
  frames(1);
  const std::filesystem::path log = ScratchPath("trip_start.vtl");
  ASSERT_EQ(app.Models().SaveLog(log), kOk);

  CInputDeviceSet& devices = *app.InputDevices();
  devices.SetForeground(true);
  devices.KeyDown(kKeyUp);
  frames(150);
  devices.KeyUp(kKeyUp);
  const int speed = SpeedLine();
  ASSERT_GE(speed, 0);
  ASSERT_GT(std::stof(std::string(g_Script.systemTextLines.Line(speed + 1)).substr(5)), 2.0f);

  ASSERT_EQ(app.Models().LoadLog(log, app.Device()), kOk);
  frames(2);
  EXPECT_EQ(g_Replay.state, kReplayPlaying);
  EXPECT_EQ(g_Script.systemTextLines.Line(speed + 1), "Trip 0.00 m");
  // The time is the log's own: its start, two frames on.
  const std::string time(g_Script.systemTextLines.Line(speed + 2));
  EXPECT_LT(std::stof(time.substr(5)), 60.0f / 30.0f + 1.0f) << time;
  std::filesystem::remove(log);
  app.CloseDevice();
}

// The HUD's texts measured with the application's own fonts, each kept as the rectangle it covers.
class MeasuredHudText : public HudText {
 public:
  explicit MeasuredHudText(CSimApplication& app) : app_(app) {}
  TextSize Measure(HudFont font, std::string_view text) override {
    return font == HudFont::Large ? app_.LargeFont().MeasureText(text) : app_.SmallFont().MeasureText(text);
  }
  void Draw(HudFont font, float x, float y, std::uint32_t, std::string_view text) override {
    if (text.empty()) return;
    const TextSize size = Measure(font, text);
    drawn.push_back({std::string(text), x, y, x + static_cast<float>(size.width), y + static_cast<float>(size.height)});
  }
  struct Box {
    std::string text;
    float left, top, right, bottom;
    bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  };
  std::vector<Box> drawn;

 private:
  CSimApplication& app_;
};

// With a course, a replay or both, the HUD writes its course name, timer, result code, replay time and
// REC/PLAY at the top right, where the scenario's lines are drawn too: the trip panel stays clear of them.
TEST_F(AppScriptsTest, TheTripPanelLeavesTheHudsCourseAndReplayTextsReadable) {
  recording::Hud frames([](const std::string&) {});
  CSimApplication app(Services(), kBin, SimServices{.settings = settings.store, .midi = midi, .hud = &frames});
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_EQ(app.DrawFrame(), kOk);
  ASSERT_GE(SpeedLine(), 0);

  struct Situation {
    const char* name;
    int course, courseTime, countdown, nextCheckpoint, replayState, replayFrame;
  };
  const Situation situations[] = {
      {"replay without a course", 0, 0, 0, 0, kReplayPlaying, 300},
      {"recording without a course", 0, 0, 0, 0, kReplayRecording, 12345},
      {"course not yet started, playing", 1, -5, 0, 0, kReplayPlaying, 300},
      {"course countdown, recording", 1, 10, 75, 0, kReplayRecording, 300},
      {"course running", 1, 754, 0, 1, 0, 0},
      {"course finished, playing", 1, 99999, 0, 3, kReplayPlaying, 300},
  };
  for (const Situation& s : situations) {
    SCOPED_TRACE(s.name);
    frames.drawn.clear();
    ASSERT_EQ(app.DrawFrame(), kOk);
    ASSERT_EQ(frames.drawn.size(), 1u);
    HudState state = frames.drawn.front();
    state.show.showMessage = state.show.showRegulation = 1;
    state.currentCourse = s.course;
    state.courseName = s.course != 0 ? "The longest course name of the hills" : "";
    state.courseTime = s.courseTime;
    state.countdown = s.countdown;
    state.nextCheckpoint = s.nextCheckpoint;
    state.checkpointCount = 4;
    state.replayState = s.replayState;
    state.replayFrame = s.replayFrame;
    MeasuredHudText text(app);
    HudMemory memory;
    RenderHud(text, state, memory);
    std::vector<MeasuredHudText::Box> panel, hud;
    for (const MeasuredHudText::Box& box : text.drawn) {
      const bool scenario = std::find(state.scenarioLines.begin(), state.scenarioLines.end(), box.text) !=
                            state.scenarioLines.end();
      (scenario ? panel : hud).push_back(box);
    }
    ASSERT_GE(panel.size(), 3u * 5u);  // three lines, outlined
    ASSERT_FALSE(hud.empty());
    for (const auto& p : panel) {
      for (const auto& h : hud) EXPECT_FALSE(p.Meets(h)) << "\"" << p.text << "\" over \"" << h.text << "\"";
    }
  }
  app.CloseDevice();
}

TEST_F(AppScriptsTest, StartUpFailsWithoutTheScenarioFile) {
  const std::filesystem::path folder = ScratchPath("app_no_scenario");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Data");
  std::filesystem::copy(kBin / "Resources", folder / "Resources", std::filesystem::copy_options::recursive);
  std::filesystem::remove(folder / "Resources" / "System.vts");
  {
    CSimApplication app(Services(), folder, Sim());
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
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  g_Script.systemScriptText = kScenario;
  ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  ScriptModelLuaHost lua;
  ASSERT_EQ(LoadModelText(kModel, false, lua), kModelOk);
  ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
  const int speed = FindVariable(g_ModelTables, "SPEED");
  const int frames = FindVariable(g_ModelTables, "FRAMES");

  ResetVariablesToDefaults(g_ModelTables);
  InitProgramScene(0.0f, 1);
  EXPECT_EQ(g_ModelTables.variables[speed].value, 16.0f);  // (3 * 2) + 10: the scenario's OnInit first
  RunModelLuaFrame();
  ASSERT_EQ(app.DrawFrame(), kOk);  // the frame drawing runs the model's LUA block too
  EXPECT_EQ(g_ModelTables.variables[frames].value, 2.0f);

  LuaPlacementScripts scripts;
  ResetModels(ProgramPlacementRecords(), scripts, 0.0f, 0.0f);  // variables to their defaults, a fresh state, then OnReset
  EXPECT_EQ(g_ModelTables.variables[speed].value, 14.0f);  // (3 + 1) + 10
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_ModelTables.variables[frames].value, 1.0f);  // the top level ran again

  CallModelLua(g_Script.modelLua, "OnFrame");
  const float speedBefore = g_ModelTables.variables[speed].value;
  ResetScripts();  // the Reset action: a fresh state, then OnReset of both
  EXPECT_EQ(g_ModelTables.variables[speed].value, speedBefore + 11.0f);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_ModelTables.variables[frames].value, 1.0f);
  app.CloseDevice();
  EXPECT_EQ(g_Script.modelLua, nullptr);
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
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "race 1.00");
  EXPECT_FALSE(OpenScenarioFile(folder / "missing.vts"));
  CallScenarioEntry("OnFrame");
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "race 1.00");  // started again from its top level
  CloseSystemLua();
  std::filesystem::remove_all(folder);
}

}  // namespace
