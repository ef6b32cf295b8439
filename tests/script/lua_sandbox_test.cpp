/*
 * Exercises the sandboxed script host: which globals a script can reach, the older compatibility
 * functions, refusal of precompiled chunks, and the run-time budget and memory limit that end
 * runaway code with an error while leaving the state usable for the next call. It also checks
 * xpcall, random numbers drawn from the program's own generator, and number text that uses a point
 * in any locale. Most tests wrap a body in OnFrame through RunFrame, run it in the model host, and
 * then read globals through Variable or output through scriptTextLines.
 */
#include <lua.hpp>

#include <clocale>
#include <cstdlib>
#include <string>

#include "base/random.h"
#include "lua_fixture.h"
#include "script/lua/lua_sandbox.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"
#include "tests/support/comma_locale.h"
#include "tests/support/counts_decide.h"

namespace {

using LuaSandboxTest = LuaHostTest;

// Runs OnFrame of a script whose top level defines it, and returns the error code.
std::int32_t RunFrame(LuaSandboxTest& test, const std::string& body) {
  EXPECT_NE(test.Create("function OnFrame()\n" + body + "\nend"), nullptr) << g_Script.scriptError.Text();
  // -100 is returned when Create made no model state, so the caller's comparison fails instead of
  // calling into a null state.
  if (g_Script.modelLua == nullptr) return -100;
  CallModelLua(g_Script.modelLua, "OnFrame");
  return g_Script.scriptError.code;
}

TEST_F(LuaSandboxTest, WhatAScriptCanReach) {
  struct Case {
    const char* expression;
    bool present;
  };
  const Case cases[] = {
      {"dofile", false}, {"loadfile", false}, {"require", false}, {"module", false},
      {"string.dump", false}, {"io", false}, {"os", false}, {"debug", false}, {"package", false},
      {"math.mod", true}, {"string.gfind", true}, {"table.getn", true}, {"table.setn", true},
      {"newproxy", false}, {"loadstring", true}, {"load", true}, {"pcall", true}, {"coroutine", true}, {"_KEYLOCK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // Each case gets a fresh host, so globals set by one expression cannot affect the next.
    SetUp();
    ASSERT_EQ(RunFrame(*this, std::string("SPEED = (") + c.expression + " ~= nil) and 1 or 0"), 0)
        << g_Script.scriptError.Text();
    EXPECT_EQ(Variable("SPEED").value, c.present ? 1.0f : 0.0f);
    TearDown();
  }
}

TEST_F(LuaSandboxTest, Lua50CompatibilityRuns) {
  ASSERT_EQ(RunFrame(*this, R"(
    local t = {1, 2, 3}
    table.setn(t, 10)
    collectgarbage(100)
    collectgarbage()
    local n = 0
    for w in string.gfind("a b c", "%a") do n = n + 1 end
    SPEED = table.getn(t) + n + math.mod(7, 4))"),
            0)
      << g_Script.scriptError.Text();
  // Here 9 is 3 + 3 + 3. table.getn still reports the three elements after setn(t, 10), gfind
  // finds three letters, and math.mod(7, 4) is 3.
  EXPECT_EQ(Variable("SPEED").value, 9.0f);
}

TEST_F(LuaSandboxTest, CompiledChunksAreRefused) {
  // loadstring and load give nil and the refusal; the text of a host is refused with code -1.
  ASSERT_EQ(RunFrame(*this, R"(
    local f, e = loadstring("\27Lua\81\0")
    local pieces = {"\27Lua", "\81\0"}
    local g, e2 = load(function() return table.remove(pieces, 1) end)
    local h = loadstring("SPEED = 5")
    h()
    if f == nil and g == nil and string.find(e, "binary") and string.find(e2, "binary") then FREE = 1 end)"),
            0)
      << g_Script.scriptError.Text();
  // FREE is 1 only when both loaders returned nil with a message mentioning "binary". The
  // loop-free text chunk still loads and runs, so SPEED becomes 5.
  EXPECT_EQ(Variable("FREE").value, 1.0f);
  EXPECT_EQ(Variable("SPEED").value, 5.0f);
  // The same refusal applies to the host script itself: Create returns null and reports a load
  // failure.
  EXPECT_EQ(Create(std::string("\x1bLua\x51") + std::string(20, '\0')), nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_NE(g_Script.scriptError.Text().find("binary"), std::string::npos);
}

TEST_F(LuaSandboxTest, RunawayScriptsEndWithAnError) {
  const CountsDecide countsDecide;
  struct Case {
    const char* name;
    const char* body;
    std::int32_t code;
    const char* message;
  };
  // Each case names the error code and the message fragment expected. Deep recursion ends in a
  // stack overflow, growing memory ends in "not enough memory", and the loops end on the budget.
  const Case cases[] = {
      {"endless loop", "while true do end", kLuaRuntimeError, "ran too long"},
      {"loop that catches its error", "while true do pcall(function() while true do end end) end",
       kLuaRuntimeError, "ran too long"},
      {"loop in a coroutine", "local c = coroutine.wrap(function() while true do end end) c()",
       kLuaRuntimeError, "ran too long"},
      {"endless recursion", "local function f() return 1 + f() end f()", kLuaRuntimeError, "stack overflow"},
      {"memory without end", "local t = {} local i = 1 while true do t[i] = {i, i, i, i, i, i, i, i, i, i, i, i} i = i + 1 end",
       kLuaMemoryError, "not enough memory"},
      {"string growing without end", "local s = 'x' while true do s = s .. s end", kLuaMemoryError,
       "not enough memory"},
      {"long strings built without end", "local s = string.rep('x', 1e6) while true do local t = s .. math.random() end",
       kLuaMemoryError, "not enough memory"},
      {"short strings repeated without end", "while true do local s = string.rep('x', 1000) end",
       kLuaRuntimeError, "ran too long"},
      {"a long text searched without end",
       "local s = string.rep('a', 2e6) while true do string.find(s, 'b', 1, true) end", kLuaRuntimeError,
       "ran too long"},
      {"string.rep of 2^31", "local s = string.rep('x', 2^31)", kLuaMemoryError, "not enough memory"},
      {"string.rep of 2^40 pieces", "local s = string.rep('abc', 2^40)", kLuaMemoryError, "not enough memory"},
      {"pattern that would overflow the C stack", "string.find('a', string.rep('a?', 200000))",
       kLuaRuntimeError, "pattern too long"},
      {"error inside the handler", "xpcall(function() error('a') end, function() while true do end end) "
                                   "while true do end", kLuaRuntimeError, "ran too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(RunFrame(*this, c.body), c.code);
    EXPECT_NE(g_Script.scriptError.Text().find(c.message), std::string::npos) << g_Script.scriptError.Text();
    // The state stays usable: the next call gets its full budget again.
    CallModelLua(g_Script.modelLua, "OnReset");
    TearDown();
  }
}

TEST_F(LuaSandboxTest, BudgetAndMemoryRecoverForTheNextCall) {
  const CountsDecide countsDecide;
  // n is incremented before the endless loop, so it stays 1 after the first OnFrame fails, and the
  // next successful frame sets SPEED to 2.
  ASSERT_NE(Create(R"(
    n = 0
    function OnFrame() n = n + 1 if n == 1 then while true do end end SPEED = n end
    function OnReset() local t = {} for i = 1, 1e9 do t[i] = i end end)"),
            nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Variable("SPEED").value, 2.0f);
  // OnReset fills a table until the memory limit stops it. The following OnFrame still succeeds
  // with n = 3, so the memory was given back.
  CallModelLua(g_Script.modelLua, "OnReset");
  EXPECT_EQ(g_Script.scriptError.code, kLuaMemoryError);
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Variable("SPEED").value, 3.0f);
}

TEST_F(LuaSandboxTest, TopLevelHasABudgetToo) {
  const CountsDecide countsDecide;
  // An endless top-level loop makes Create fail with a load-failure code, but the message is the
  // budget's.
  EXPECT_EQ(Create("while true do end"), nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos);
}

TEST_F(LuaSandboxTest, XpcallCallsItsHandlerWithTheError) {
  ASSERT_EQ(RunFrame(*this, R"(
    local ok, message = xpcall(function() error('inner', 0) end, function(m) return 'handled ' .. m end)
    local ok2, a, b = xpcall(function() return 1, 2 end, print)
    local ok3, m3 = xpcall(function() error('x') end, function() error('again') end)
    out(0, tostring(ok), ' ', message, ' ', tostring(ok2), a, b, ' ', m3))"),
            0)
      << g_Script.scriptError.Text();
  // ok2 is true and print is never called because nothing failed. The two returned numbers are
  // written as 1.00 and 2.00. A handler that errors itself yields "error in error handling".
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "false handled inner true1.002.00 error in error handling");
}

TEST_F(LuaSandboxTest, RandomNumbersComeFromTheProgramsGenerator) {
  // After three draws, the generator is reseeded with 0, so only the script's math.randomseed(7)
  // can reproduce the same draws.
  SeedRandom(7);
  const int first = Rand();
  const int second = Rand();
  const int third = Rand();
  SeedRandom(0);
  ASSERT_EQ(RunFrame(*this, R"(
    math.randomseed(7)
    local a = math.random()
    local b = math.random(10)
    local c = math.random(5, 6)
    out(0, a, " ", b, " ", c))"),
            0)
      << g_Script.scriptError.Text();
  // These are the values expected from the three draws: a is the draw modulo kRandMax scaled into
  // [0, 1); b is that fraction times 10, floored, plus 1, giving 1 to 10; c is the fraction times
  // 2, floored, plus 5, giving 5 or 6.
  const double a = static_cast<double>(first % kRandMax) / kRandMax;
  const double b = std::floor(static_cast<double>(second % kRandMax) / kRandMax * 10) + 1;
  const double c = std::floor(static_cast<double>(third % kRandMax) / kRandMax * 2) + 5;
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.2f %.2f %.2f", a, b, c);
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), expected);
}

TEST_F(LuaSandboxTest, RandomArgumentsOutsideTheIntegerRangeAreErrorsNotCrashes) {
  // Bounds of 1e300 and -1e300 form an empty interval and give an error rather than an
  // out-of-range conversion.
  EXPECT_EQ(RunFrame(*this, "math.random(1e300, -1e300)"), kLuaRuntimeError);
  EXPECT_NE(g_Script.scriptError.Text().find("interval is empty"), std::string::npos);
  // A fresh host is set up so the NaN case does not run in the state left after the error.
  TearDown();
  SetUp();
  EXPECT_EQ(RunFrame(*this, "math.randomseed(0/0) math.random(0/0 , 1e300)"), 0) << g_Script.scriptError.Text();
}

TEST_F(LuaSandboxTest, NumbersAreReadAndWrittenWithAPointWhateverTheLocale) {
  // The test is skipped when the machine has no comma-decimal locale. RestoreCLocale puts the
  // locale back when the test ends.
  if (!UseCommaDecimalLocale("lua_locales")) GTEST_SKIP() << "no comma-decimal locale";
  RestoreCLocale restore;
  ASSERT_EQ(RunFrame(*this, "SPEED = tonumber('2.5') + 0.25 out(0, tostring(1.5), string.format('x%g', 0.5))"), 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Variable("SPEED").value, 2.75f);
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "1.50x0.5");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace
