/*
 * Tests the Lua host that runs the scenario script. A scenario file is loaded into
 * g_Script.systemScriptText, StartScenario builds a Lua state from it, and CallSystemLua runs one
 * entry. An OnInit call also resets the world, and the text lines are emptied before each call.
 * The fixture writes scenario files into a temporary folder named after the process, which
 * TearDown deletes. Load and run errors are read from g_Script.systemError, whose text names the
 * System.vts chunk whichever file was read. The last tests check that the scenario and model
 * states share variables, and that a variable reset by a built-in survives the read-back that
 * follows it.
 */
#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/model_chips.h"
#include "physics/chip.h"
#include "script/lua/lua_builtins.h"
#include "lua_fixture.h"
#include "script/lua/lua_scene_entries.h"
#include "script/lua/lua_state.h"
#include "script/lua/lua_variables.h"
#include "script/seam/script_state.h"

namespace {

class LuaScenarioHostTest : public LuaHostTest {
 protected:
  // Runs the base teardown first, then deletes the folder. The error_code overload keeps a folder
  // that was never created from throwing.
  void TearDown() override {
    LuaHostTest::TearDown();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  // Creates the folder on demand and writes the text in binary mode, so CR LF pairs reach the file
  // unchanged for the loader to convert.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder_);
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Starts the given text directly, without a file; on failure the assertion prints the host's
  // error text.
  void Start(const std::string& text) {
    g_Script.systemScriptText = text;
    ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  }

  // The process id in the name keeps test runs that happen at the same time out of each other's
  // files.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("vantor_lua_" + std::to_string(::getpid()));
};

// An empty file still loads and starts, and OnInit with no Lua function still unpauses, sets
// frameCounter to -1 and unlocks keys. A missing OnFrame, by contrast, is a Lua call of nil and is
// reported as a runtime error.
TEST_F(LuaScenarioHostTest, EmptyScenarioStartsAndItsOnInitStillResetsTheWorld) {
  ASSERT_EQ(LoadSystemScriptFile(Write("empty.vts", "")), 0);
  ASSERT_EQ(StartScenario(), 0);
  g_World.paused = 1;
  g_World.frameCounter = 12;
  g_ModelTables.keys[3].locked = 1;
  EXPECT_EQ(CallSystemLua("OnInit"), 0);
  EXPECT_EQ(g_World.paused, 0);
  EXPECT_EQ(g_World.frameCounter, -1);
  EXPECT_EQ(g_ModelTables.keys[3].locked, 0);
  EXPECT_EQ(g_Script.systemError.code, 0);
  CallSystemLua("OnFrame");
  EXPECT_EQ(g_Script.systemError.code, kLuaRuntimeError);
  EXPECT_NE(g_Script.systemError.Text().find("attempt to call a nil value"), std::string::npos);
}

// Without a started state, CallSystemLua returns 1 and skips the OnInit reset, so paused stays 1.
TEST_F(LuaScenarioHostTest, NoStateMeansNoCall) {
  g_World.paused = 1;
  EXPECT_EQ(CallSystemLua("OnInit"), 1);
  EXPECT_EQ(g_World.paused, 1);
}

TEST_F(LuaScenarioHostTest, ErrorsOfAnyFileCarryTheSystemChunkName) {
  ASSERT_EQ(LoadSystemScriptFile(Write("race.vts", "x = 1\r\ny = = 2\r\n")), 0);
  EXPECT_EQ(g_Script.systemScriptText, "x = 1\ny = = 2\n");
  EXPECT_EQ(StartScenario(), 1);
  // A failed start leaves no state behind.
  EXPECT_EQ(g_Script.systemLua, nullptr);
  EXPECT_EQ(g_Script.systemError.code, kLuaLoadFailed);
  EXPECT_EQ(g_Script.systemError.Text().rfind("[string \"System.vts\"]:2:", 0), 0u) << g_Script.systemError.Text();
  Start("function OnFrame() error('late') end");
  EXPECT_EQ(g_Script.systemError.code, 0);  // a start clears the error
  CallSystemLua("OnFrame");
  // Runtime errors use the same chunk name, and the text ends in a newline.
  EXPECT_EQ(g_Script.systemError.Text(), "[string \"System.vts\"]:1: late\n");
}

TEST_F(LuaScenarioHostTest, FilesThatCannotBeReadKeepThePreviousText) {
  ASSERT_EQ(LoadSystemScriptFile(Write("good.vts", "function OnFrame() out(1, 'good') end")), 0);
  std::string why;
  // A failure returns 1 and, when a reason string is passed, names the file in it.
  EXPECT_EQ(LoadSystemScriptFile(folder_ / "missing.vts", &why), 1);
  EXPECT_NE(why.find("missing.vts"), std::string::npos);
  // One byte over kMaxScenarioBytes is refused with a "longer than" reason.
  EXPECT_EQ(LoadSystemScriptFile(Write("long.vts", std::string(kMaxScenarioBytes + 1, ' ')), &why), 1);
  EXPECT_NE(why.find("longer than"), std::string::npos) << why;
  // Exactly at the limit is read; CR LF pairs count once.
  const std::string atLimit = "--" + std::string(kMaxScenarioBytes - 2, 'x');
  EXPECT_EQ(LoadSystemScriptFile(Write("full.vts", atLimit)), 0);
  EXPECT_EQ(g_Script.systemScriptText.size(), kMaxScenarioBytes);
  std::string crlf;
  while (crlf.size() + 3 <= kMaxScenarioBytes) crlf += "-\r\n";
  EXPECT_EQ(LoadSystemScriptFile(Write("crlf.vts", crlf)), 0);
  ASSERT_EQ(LoadSystemScriptFile(Write("good.vts", "function OnFrame() out(1, 'good') end")), 0);
  // The last good load was good.vts; the missing file after it must not replace that text, so
  // OnFrame still writes "good".
  EXPECT_EQ(LoadSystemScriptFile(folder_ / "missing.vts"), 1);
  ASSERT_EQ(StartScenario(), 0);
  CallSystemLua("OnFrame");
  EXPECT_EQ(g_Script.systemTextLines.Line(1), "good");
}

TEST_F(LuaScenarioHostTest, TextLinesAreEmptiedAtEveryCall) {
  // out joins its values with no separator and prints numbers with two decimals. The text '7' is
  // printed as 7.00 as well, giving "x=1.507.00".
  Start("function OnInit() out(2, 'x=', 1.5, '7') end function OnFrame() end");
  CallSystemLua("OnInit");
  EXPECT_EQ(g_Script.systemTextLines.Line(2), "x=1.507.00");
  CallSystemLua("OnFrame");
  EXPECT_EQ(g_Script.systemTextLines.Line(2), "");
  CallSystemLua("OnMode");  // missing entry: the lines are emptied all the same
}

TEST_F(LuaScenarioHostTest, OutWritesEveryKindOfValueWithinItsLine) {
  // Covers nil and booleans, a table, a value longer than the line, two values that overflow
  // together, line numbers 25 and -1, and out with no arguments. None of these may raise a Lua
  // error.
  Start(R"(function OnFrame()
    out(0, nil, true, false, 'a')
    out(1, {})
    out(3, string.rep('y', 300))
    out(4, string.rep('z', 200), string.rep('w', 100))
    out(25, 'nothing')
    out(-1, 'nothing')
    out()
  end)");
  CallSystemLua("OnFrame");
  EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "niltruefalsea");
  // A table prints as "table:" with no space after the colon.
  EXPECT_EQ(g_Script.systemTextLines.Line(1).rfind("table: ", 0), std::string::npos);
  EXPECT_EQ(g_Script.systemTextLines.Line(1).rfind("table:", 0), 0u);
  // A single 300-character value is cut to 255 characters.
  EXPECT_EQ(g_Script.systemTextLines.Line(3), std::string(255, 'y'));
  // After 200 z's, none of the 100 w's are kept.
  EXPECT_EQ(g_Script.systemTextLines.Line(4), std::string(200, 'z'));
}

TEST_F(LuaScenarioHostTest, BothScriptsShareTheVariables) {
  // SPEED + 2 gives 2, and the model's OnFrame then copies it into FREE. This shows the model
  // state reads the value the scenario state wrote.
  Start("function OnFrame() SPEED = SPEED + 2 end");
  ASSERT_NE(Create("function OnFrame() FREE = SPEED end"), nullptr);
  CallSystemLua("OnFrame");
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(Variable("SPEED").value, 2.0f);
  EXPECT_EQ(Variable("FREE").value, 2.0f);
}

TEST_F(LuaScenarioHostTest, SceneEntryCallsTheScenarioFirstThenTheModel) {
  Start("function OnInit() out(0, 'scenario') SPEED = 1 end");
  g_ModelTables.scriptKind = kModelScriptKindLua;
  g_ModelTables.scriptText = "function OnInit() SPEED = SPEED * 5 end";
  RecreateModelLua(modelName_);
  // Scenario first: SPEED = 1, then the model's OnInit multiplies by 5, giving 5. In the other
  // order the result would be 1.
  CallSceneEntry("OnInit");
  EXPECT_EQ(Variable("SPEED").value, 5.0f);
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "scenario");
  g_ModelTables.scriptKind = kModelScriptKindScript;  // a SCRIPT block: the model's state is not called
  CallSceneEntry("OnInit");
  // With a SCRIPT-kind model, only the scenario's OnInit runs, so SPEED stays at the 1 it set.
  EXPECT_EQ(Variable("SPEED").value, 1.0f);
}

// A scenario built-in that resets the variables to their defaults, as a model reset does.
int ResetAllVariables(lua_State*) {
  // Returns 0, so the script gets no results from the call.
  ResetVariablesToDefaults(g_ModelTables);
  return 0;
}

TEST_F(LuaScenarioHostTest, AVariableResetByABuiltinIsNotUndoneByTheReadBack) {
  lua_State* state = NewLuaState();
  ASSERT_NE(state, nullptr);
  // LuaVariableGuard is registered with the built-in, so the variable values the script wrote
  // before the call are handled around it.
  const LuaGlobalFunction functions[] = {{"_RESETVARS", ResetAllVariables, nullptr, LuaVariableGuard}};
  ASSERT_TRUE(PrepareLuaState(state, functions, g_Script.systemError));
  // OnFrame writes LOW and SPEED, resets, then writes FREE and reads LOW into the Lua global seen.
  ASSERT_TRUE(RunLuaSource(state, R"(
    function OnFrame() LOW = 4 SPEED = 6 _RESETVARS() FREE = 3 seen = LOW end
    function OnReset() out(0, seen) end)", "System.vts", g_Script.systemError));
  Variable("LOW").value = 3.0f;
  CallLuaEntry(state, "OnFrame", g_Script.systemError);
  EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  // LOW ends at 2, its default, even though the script wrote 4 before the reset and the test had
  // set it to 3.
  EXPECT_EQ(Variable("LOW").value, 2.0f);   // the reset's default, not the script's 4 from before it
  EXPECT_EQ(Variable("SPEED").value, 0.0f);
  EXPECT_EQ(Variable("FREE").value, 3.0f);  // written after the reset: kept
  // The state was made with NewLuaState here, so the test closes it itself.
  CloseLuaState(state);
}

}  // namespace

namespace {

// The real _SET "OPTION" on a wheel resets the model's variables to their defaults: the value the
// script wrote before the call must not come back with the read-back.
TEST_F(LuaScenarioHostTest, SetOptionOnAWheelKeepsItsVariableReset) {
  // Loads a model whose SPEED defaults to 2 and which has one wheel.
  ASSERT_EQ(LoadModelText("Val { SPEED(default=2, max=100) }\nKey { }\nBody { Core() { W:Wheel(angle=90) { } } }\n",
                          false, lua_),
            kModelOk);
  // Keeps the index of the last wheel chip found; -1 means none, which the assertion rejects.
  int wheel = -1;
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    if (g_ModelTables.chips[i]->type == ChipType::kWheel) wheel = i;
  }
  ASSERT_GE(wheel, 0);
  // The wheel's index is spliced into the script text, so _SET targets the chip found above.
  Start("function OnFrame(n) SPEED = 50 _SET(" + std::to_string(wheel) + ", 'OPTION', 1) end");
  Variable("SPEED").value = 7.0f;
  CallSystemLua("OnFrame");
  EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
  // The value 50 written before _SET does not return after the call; SPEED holds its default of 2.
  EXPECT_EQ(Variable("SPEED").value, 2.0f);
}

}  // namespace
