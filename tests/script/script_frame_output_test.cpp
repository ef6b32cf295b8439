// What the scripts may draw and write: lines past the frame's bound are dropped and counted (the pen
// still moves), and print's output past its bounds per frame and in all is dropped with one note.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "builtin_fixture.h"
#include "script/block/script_block_interpreter.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_error.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"

namespace {

class ScriptFrameOutputTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    StartScriptFrameOutput();
  }

  long Lines() const {
    return std::count_if(services.calls.begin(), services.calls.end(),
                         [](const std::string& call) { return call.rfind("DrawLine", 0) == 0; });
  }

  // OnFrame of the model host and of the scenario host, each with this body; both must succeed.
  void RunBoth(const std::string& body) {
    const std::string source = "function OnFrame() " + body + " end";
    CloseModelLua(g_Script.modelLua);
    g_Script.modelLua = CreateModelLua(source, "model.txt");
    ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
    CallModelLua(g_Script.modelLua, "OnFrame");
    ASSERT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
    g_Script.systemScriptText = source;
    ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallSystemLua("OnFrame");
    ASSERT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  }
};

TEST_F(ScriptFrameOutputTest, LinesPastTheFramesBoundAreDroppedAndCountedAcrossEngines) {
  // 6,000 lines from each host: the frame takes 10,000 of them.
  RunBoth("for i = 1, 3000 do _LINE3D(i, 0, 0) _LINE2D(0, i) end");
  EXPECT_EQ(Lines(), kScriptLinesPerFrame);
  EXPECT_EQ(g_Script.frameOutput.linesDropped, 2 * 6000 - kScriptLinesPerFrame);
  // The SCRIPT block shares the frame's bound, and the pen moved with every dropped line.
  services.calls.clear();
  g_ModelTables.scriptText = "A = _LINE3D(1, 2, 3)";
  ASSERT_EQ(RunModelScript(services), 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Lines(), 0);
  EXPECT_EQ(g_Script.luaPen.position3D.x, 3000.0f);
  EXPECT_EQ(g_Script.luaPen.y2D, 3000.0f);
  // The next frame draws again.
  StartScriptFrameOutput();
  ASSERT_EQ(RunModelScript(services), 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Lines(), 1);
}

TEST_F(ScriptFrameOutputTest, PrintWritesTheStockFormWithinTheFramesBoundAndNotesTheDrop) {
  testing::internal::CaptureStdout();
  g_Script.modelLua = CreateModelLua("print(1, 'a', nil, true) print()", "model.txt");
  std::string written = testing::internal::GetCapturedStdout();
  ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
  EXPECT_EQ(written, "1\ta\tnil\ttrue\n\n");

  // 100 KiB in one frame: the first 64 KiB and one note; the next frame writes again.
  for (int frame = 0; frame < 2; ++frame) {
    StartScriptFrameOutput();
    testing::internal::CaptureStdout();
    RunBoth("print(('x'):rep(50 * 1024))");
    written = testing::internal::GetCapturedStdout();
    EXPECT_EQ(written.find("\n[script output"), kScriptPrintBytesPerFrame);
    EXPECT_EQ(written.find("dropped"), written.rfind("dropped"));
  }
}

TEST_F(ScriptFrameOutputTest, PrintStopsOnceTheBoundInAllIsSpentUntilANewModelOrScenario) {
  g_Script.frameOutput.printedInAll = kScriptPrintBytesInAll - 3;
  g_Script.modelLua = CreateModelLua("function OnFrame() print('abcdef') print('more') end", "model.txt");
  ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
  testing::internal::CaptureStdout();
  for (int frame = 0; frame < 2; ++frame) {
    StartScriptFrameOutput();
    CallModelLua(g_Script.modelLua, "OnFrame");
  }
  std::string written = testing::internal::GetCapturedStdout();
  EXPECT_EQ(written.rfind("abc\n", 0), 0u) << written;
  EXPECT_NE(written.find("no more is written"), std::string::npos);
  EXPECT_EQ(written.find("more\n"), std::string::npos);
  EXPECT_EQ(written.find("abcdef"), std::string::npos);

  // A scenario started anew writes again, and so does the model's script once a model is opened.
  g_Script.systemScriptText = "print('scenario')";
  testing::internal::CaptureStdout();
  ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "scenario\nabcdef\nmore\n");
  g_Script.frameOutput.printedInAll = kScriptPrintBytesInAll;
  testing::internal::CaptureStdout();
  CallModelLua(g_Script.modelLua, "OnFrame");
  StartScriptPrintAllowance();
  CallModelLua(g_Script.modelLua, "OnFrame");
  written = testing::internal::GetCapturedStdout();
  EXPECT_EQ(written.substr(written.size() - 12), "abcdef\nmore\n") << written;
}

}  // namespace
