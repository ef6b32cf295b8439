/*
 * Tests of the model host's handling of model variables, entry calls and errors. The fixture's
 * SetUp, Create and TearDown frame each case: variables go into the state before every call and
 * come back after it, clamped to their bounds, turned into floats and marked when changed. Load
 * and top-level failures leave no state, while runtime failures keep it. Error texts name the
 * chunk, end with a line feed and are cut to whole characters.
 */
#include <lua.hpp>

#include <cmath>
#include <string>

#include "lua_fixture.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"

namespace {

using LuaModelHostTest = LuaHostTest;

// The cases cover clamping, conversion of non-numbers and the changed mark.
TEST_F(LuaModelHostTest, VariablesComeBackClampedConvertedAndMarked) {
  struct Case {
    const char* name;
    const char* assignment;  // run in OnFrame
    const char* variable;
    float expected;  // NaN: expect NaN
    bool changed;
  };
  // Any value that is not a number and does not read as one comes back as 0 and is then clamped.
  // For example, LOW = {} gives 0, and 0 is clamped to LOW's minimum of 1.
  const Case cases[] = {
      {"above maximum", "SPEED = 25", "SPEED", 10.0f, true},
      {"below minimum", "SPEED = -11", "SPEED", -10.0f, true},
      {"in range", "SPEED = 3.5", "SPEED", 3.5f, true},
      {"numeric string", "SPEED = '12'", "SPEED", 10.0f, true},
      {"numeric string in range", "FREE = '12'", "FREE", 12.0f, true},
      {"nil", "FREE = nil", "FREE", 0.0f, false},  // FREE was 0 already: nil reads as 0, no change
      {"nil of a non-zero value", "LOW = nil", "LOW", 1.0f, true},  // 0, then clamped to the minimum
      {"table", "LOW = {}", "LOW", 1.0f, true},
      {"not a number text", "LOW = 'abc'", "LOW", 1.0f, true},
      {"untouched", "local x = 1", "LOW", 2.0f, false},
      {"same value written", "LOW = 2", "LOW", 2.0f, false},
      {"out of range but clamped to the old value", "LOW = 9", "LOW", 5.0f, true},
      {"huge", "FREE = 1e300", "FREE", 3.4028235e38f, true},
      {"nan", "FREE = 0/0", "FREE", NAN, true},
      {"lower-case twin is another name", "speed = 7", "SPEED", 0.0f, false},
  };
  // Each case starts from the defaults and from changed marks of 0; SetUp at 663 resets them and
  // TearDown at 675 releases the services.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Setting LOW to 5 first makes the clamped 9 equal the old value. The mark is still expected
    // to be set, so it follows the value the script wrote, not the stored result.
    if (std::string(c.name) == "out of range but clamped to the old value") Variable("LOW").value = 5.0f;
    ASSERT_NE(Create(std::string("function OnFrame() ") + c.assignment + " end"), nullptr) << g_Script.scriptError.Text();
    CallModelLua(g_Script.modelLua, "OnFrame");
    // None of these writes raises an error, whatever the value's type.
    EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
    const ModelVariable& variable = Variable(c.variable);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(variable.value));
    } else {
      EXPECT_EQ(variable.value, c.expected);
    }
    EXPECT_EQ(variable.changed, c.changed ? 1 : 0);
    TearDown();
  }
}

// SPEED is changed after Create, yet OnFrame sees -4.25, so the values are pushed before each call
// and not only at creation. out writes numbers with two decimals.
TEST_F(LuaModelHostTest, ScriptSeesEveryVariableAsANumberBeforeEachCall) {
  ASSERT_NE(Create("function OnFrame() out(0, SPEED, ' ', LOW) end"), nullptr);
  Variable("SPEED").value = -4.25f;
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "-4.25 2.00");
}

// With no OnFrame, main runs in its place. Other missing entries such as OnInit and OnReset are
// skipped silently.
TEST_F(LuaModelHostTest, EntriesAndTheirFallback) {
  ASSERT_NE(Create("calls = 0\nfunction main() calls = calls + 1; SPEED = calls end"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(Variable("SPEED").value, 2.0f);  // main ran as OnFrame, twice
  CallModelLua(g_Script.modelLua, "OnInit");        // missing: no call, no error
  CallModelLua(g_Script.modelLua, "OnReset");
  EXPECT_EQ(g_Script.scriptError.code, 0);
  EXPECT_EQ(Variable("SPEED").value, 2.0f);
}

// A skipped entry leaves the earlier error code in place rather than clearing it.
TEST_F(LuaModelHostTest, MissingEntryKeepsAnEarlierError) {
  ASSERT_NE(Create("function OnFrame() error('boom') end"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  CallModelLua(g_Script.modelLua, "OnInit");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
}

// The fallback ends at main: with neither function defined, OnFrame is called as nil and fails at
// runtime.
TEST_F(LuaModelHostTest, NeitherOnFrameNorMainIsANilCall) {
  ASSERT_NE(Create("x = 1"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  EXPECT_NE(g_Script.scriptError.Text().find("attempt to call a nil value"), std::string::npos) << g_Script.scriptError.Text();
}

TEST_F(LuaModelHostTest, SyntaxErrorLeavesNoStateAndNamesChunkAndLine) {
  EXPECT_EQ(Create("x = 1\nfunction OnFrame(\n"), nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_EQ(g_Script.scriptError.Text().rfind("[string \"test.txt\"]:3:", 0), 0u) << g_Script.scriptError.Text();
  EXPECT_EQ(g_Script.scriptError.Text().back(), '\n');
}

TEST_F(LuaModelHostTest, TopLevelErrorLeavesNoState) {
  EXPECT_EQ(Create("SPEED = 3\nerror('at the top')"), nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_NE(g_Script.scriptError.Text().find(":2: at the top"), std::string::npos);
}

// SPEED = 4 ran before the failing line, and it is still read back after the error.
TEST_F(LuaModelHostTest, RuntimeErrorKeepsStateAndStillReadsVariablesBack) {
  ASSERT_NE(Create("function OnFrame() SPEED = 4; local t = nil; t.x = 1 end"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  EXPECT_NE(g_Script.scriptError.Text().find("test.txt\"]:1:"), std::string::npos);
  EXPECT_EQ(Variable("SPEED").value, 4.0f);
  EXPECT_NE(g_Script.modelLua, nullptr);
}

TEST_F(LuaModelHostTest, ErrorObjectsThatAreNoStrings) {
  ASSERT_NE(Create("function OnFrame() error(42, 0) end function OnReset() error({}) end"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.Text(), "42\n");
  CallModelLua(g_Script.modelLua, "OnReset");
  EXPECT_EQ(g_Script.scriptError.Text(), "(error object is a table value)\n");
}

// 400 copies of a two-byte character make 800 bytes. An odd length after the cut means an even
// count of message bytes before the line feed, so no character is split.
TEST_F(LuaModelHostTest, LongMessageIsCutAndEndsWithALineFeed) {
  ASSERT_NE(Create("function OnFrame() error(string.rep('\\195\\169', 400), 0) end"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  const std::string_view text = g_Script.scriptError.Text();
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.size() % 2, 1u);  // whole two-byte characters, then the line feed
}

// If a failing call left even one value on the stack, 1000 calls would raise the top by 1000.
TEST_F(LuaModelHostTest, ManyFailingCallsLeaveTheStackAsItWas) {
  ASSERT_NE(Create("function OnFrame() error('again') end"), nullptr);
  const int top = lua_gettop(g_Script.modelLua);
  for (int i = 0; i < 1000; ++i) CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(lua_gettop(g_Script.modelLua), top);
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
}

// The metamethods raise errors, so the expected error code of 0 shows that the host's reads,
// writes and entry lookups on the globals never go through them.
TEST_F(LuaModelHostTest, AMetatableOnTheGlobalsCannotReachTheHost) {
  ASSERT_NE(Create(R"(
    function OnFrame() SPEED = SPEED + 1 end
    setmetatable(_G, {__index = function() error('index') end,
                      __newindex = function() error('newindex') end}))"),
            nullptr)
      << g_Script.scriptError.Text();
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Variable("SPEED").value, 1.0f);
  CallModelLua(g_Script.modelLua, "OnReset");  // missing: looked up raw, no __index call
  EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
}

// RecreateModelLua builds the state from g_ModelTables.scriptText. If globals survived, n would
// reach 2 and SPEED would read 2.
TEST_F(LuaModelHostTest, EveryCreationRunsTheTopLevelAfreshAndClearsTheError) {
  g_ModelTables.scriptKind = kModelScriptKindLua;
  g_ModelTables.scriptText = "n = (n or 0) + 1\nfunction OnFrame() SPEED = n; error('x') end";
  RecreateModelLua(modelName_);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  RecreateModelLua(modelName_);
  EXPECT_EQ(g_Script.scriptError.code, 0);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(Variable("SPEED").value, 1.0f);  // fresh globals: n started again
  g_ModelTables.scriptText.clear();
  RecreateModelLua(modelName_);
  // Empty script text makes no state.
  EXPECT_EQ(g_Script.modelLua, nullptr);
}

TEST_F(LuaModelHostTest, ModelFileWithALuaBlockMakesItsState) {
  // The chunk name follows modelName_, so the error at 796 names lua.txt.
  modelName_ = "lua.txt";
  ASSERT_EQ(LoadModelFile(VANTOR_TEST_DATA_DIR "/models/lua.txt", false, lua_), kModelOk);
  ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
  // A later build closes it first thing; a model with a broken LUA block keeps no text.
  ASSERT_EQ(LoadModelText("Val{}Key{}Body{Core(){}}Lua{\nfunction (\n}", false, lua_), kModelOk);
  // The broken block's build closes the earlier state and makes none of its own, and the model
  // keeps no script text.
  EXPECT_EQ(g_Script.modelLua, nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_NE(g_Script.scriptError.Text().find("lua.txt\"]:2:"), std::string::npos) << g_Script.scriptError.Text();
  EXPECT_TRUE(g_ModelTables.scriptText.empty());
}

}  // namespace
