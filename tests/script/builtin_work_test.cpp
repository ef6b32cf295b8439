// The built-ins that do much work in one call charge it to the script's budget: a loop of them ends with
// the budget's error after the same number of calls every time, however fast the machine. Files written
// are bounded per frame, and SCRIPT assignments pay for the bindings they apply.
#include <filesystem>
#include <fstream>
#include <string>

#include "builtin_fixture.h"
#include "model/model_reader.h"
#include "script/block/script_block_interpreter.h"
#include "script/block/script_block_run.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_error.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"
#include "scenes/bound_model.h"
#include "tests/support/scratch_path.h"
#include "tests/support/counts_decide.h"

namespace {

namespace fs = std::filesystem;

class BuiltinWorkTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    fs::create_directories(folder_);
    services.folders.currentDir = folder_;
    services.folders.modelPath = (folder_ / "model.txt").string();
    std::ofstream(services.folders.modelPath) << kFixtureModel;
    StartScriptFrameOutput();
  }
  void TearDown() override {
    BuiltinTest::TearDown();
    fs::remove_all(folder_);
  }

  // Runs the scenario's OnFrame, which calls the step until the budget stops it; the rounds done.
  std::string RoundsUntilStopped(const std::string& step) {
    g_Script.systemScriptText = "function OnFrame() local n = 0 while true do " + step + " n = n + 1 out(0, n) end end";
    EXPECT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallSystemLua("OnFrame");
    EXPECT_EQ(g_Script.systemError.code, kLuaRuntimeError);
    EXPECT_NE(g_Script.systemError.Text().find("ran too long"), std::string::npos) << g_Script.systemError.Text();
    return std::string(g_Script.systemTextLines.Line(0));
  }

  fs::path folder_ = ScratchPath("builtin_work");
};

TEST_F(BuiltinWorkTest, LoopsOfHeavyBuiltinsEndAfterTheSameCallsEveryTime) {
  const CountsDecide countsDecide;
  const struct {
    const char* step;
    int mostRounds;  // what the charges allow on the fixture's five chips
  } kCases[] = {
      {"_RESET(0)", 40'000},
      {"_RELOAD()", 20'000},
      {"_ADDCHIP(1, 'CHIP', 'N', 0) _RESET(0)", 40'000},
      {"_LINE3D(1, 2, 3)", 120'000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.step);
    const std::string first = RoundsUntilStopped(c.step);
    ASSERT_EQ(LoadModelText(kFixtureModel, false), kModelOk);
    EXPECT_EQ(RoundsUntilStopped(c.step), first);
    EXPECT_LT(std::stoi(first), c.mostRounds);
    ASSERT_EQ(LoadModelText(kFixtureModel, false), kModelOk);
  }
}

TEST_F(BuiltinWorkTest, SavesWriteOnlyTheFramesFirstFiles) {
  g_Script.systemScriptText = "frame = 0 function OnFrame() frame = frame + 1 "
                       "for i = 1, 10 do _SAVE('s' .. frame .. '_' .. i .. '.txt') end end";
  ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  for (int frame = 1; frame <= 2; ++frame) {
    StartScriptFrameOutput();
    CallSystemLua("OnFrame");
    EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  }
  for (int frame = 1; frame <= 2; ++frame) {
    for (int i = 1; i <= 10; ++i) {
      const fs::path file = folder_ / ("s" + std::to_string(frame) + "_" + std::to_string(i) + ".txt");
      EXPECT_EQ(fs::exists(file), i <= kScriptFileWritesPerFrame) << file;
    }
  }
}

TEST_F(BuiltinWorkTest, ScriptAssignmentsToBoundVariablesPayForTheirBindings) {
  const CountsDecide countsDecide;
  // Eight variables bound to three parameters of each of 330 chips: about a thousand bindings.
  ASSERT_EQ(LoadModelText(BoundModelText(8, 30, 5, 3), false), kModelOk);
  // A plain variable loops until the statement limit; a bound one pays for its thousand bindings first.
  g_ModelTables.scriptText = "LABEL L A = A + 1 GOTO L";
  EXPECT_EQ(RunModelScript(services), kScriptStatementLimit) << g_Script.scriptError.Text();
  g_ModelTables.scriptText = "LABEL L V0 = V0 + 1 GOTO L";
  EXPECT_EQ(RunModelScript(services), kScriptWorkLimit) << g_Script.scriptError.Text();
}

}  // namespace
