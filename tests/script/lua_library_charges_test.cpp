// The Lua budget over work done inside single calls: library functions that move, sort, join, copy or
// scan much in one call, and the interpreter's own comparison and interning of long strings. Each
// hostile loop must end with the budget's error in the model host and the scenario host, after the
// same work every time, and a pcall must not get a script past it.
#include <lua.hpp>

#include <string>

#include "lua_fixture.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"
#include "tests/support/counts_decide.h"

namespace {

using LuaLibraryChargesTest = LuaHostTest;

struct Case {
  const char* name;
  const char* setup;  // runs once at the start of the call
  const char* step;   // runs again and again; FREE counts the rounds done
};

// 7,990 values of one text that reads as a number after a megabyte of spaces: a library call reads each.
constexpr char kLongNumberTexts[] = "local s = '1' .. (' '):rep(2^20) local t = {} for i = 1, 7990 do t[i] = s end";

// Every loop runs until the budget stops it; each would take seconds to minutes without the charges.
const Case kHostileLoops[] = {
    {"sort", "local t = {} for i = 1, 20000 do t[i] = (i * 7919) % 20000 end", "table.sort(t)"},
    {"sort of one long text", "local s = ('a'):rep(2^20) local t = {} for i = 1, 1000 do t[i] = s end", "table.sort(t)"},
    {"insert at 1", "local t = {}", "table.insert(t, 1, 1)"},
    {"remove at 1", "local t = {} for i = 1, 50000 do t[i] = i end", "table.remove(t, 1) t[#t + 1] = 1"},
    {"concat", "local t = {} for i = 1, 50000 do t[i] = 'x' end", "table.concat(t)"},
    {"maxn", "local t = {} for i = 1, 50000 do t[i] = i end", "table.maxn(t)"},
    {"foreachi with a library function", "local t = {} for i = 1, 50000 do t[i] = i end", "table.foreachi(t, type)"},
    {"format", "local s = ('a'):rep(2^20)", "string.format('%s', s)"},
    {"upper, lower, reverse", "local s = ('a'):rep(2^19)", "s:upper() s:lower() s:reverse()"},
    {"byte and char", "local s = ('a'):rep(7000)", "string.char(s:byte(1, -1))"},
    {"sub", "local s = ('a'):rep(2^20)", "local x = s:sub(2)"},
    {"unpack and select", "local t = {} for i = 1, 7000 do t[i] = i end", "select('#', unpack(t))"},
    {"tonumber of a long text", "local s = (' '):rep(2^20) .. '1'", "tonumber(s)"},
    {"collectgarbage", "local t = {} for i = 1, 20000 do t[i] = {} end", "collectgarbage()"},
    {"loadstring of a long text", "local s = ('x = 1 '):rep(20000)", "loadstring(s)"},
    {"load of a long text", "local s = ('x = 1 '):rep(20000)",
     "local given = false load(function() if given then return nil end given = true return s end)"},
    {"< of long texts", "local a = ('a'):rep(2^20) local b = ('a'):rep(2^20 - 1) .. 'b'", "local x = a < b"},
    {"<= of a text with itself", "local a = ('a'):rep(2^20)", "local x = a <= a"},
    {"< of a short text and a long one", "local a, b = 'a', ('a'):rep(2^20)", "local x = a < b local y = b < a"},
    {"< of a text of NULs", "local a = ('\\0'):rep(2^20)", "local x = a < a"},
    {".. of a long text made again", "local a = ('a'):rep(2^19) local b = a .. a", "local x = a .. a"},
    {".. of many numbers", "local n = 1.25", "local x = n..n..n..n..n..n..n..n..n..n..n..n..n..n..n..n"},
    {"format of many numbers", "local t = {} for i = 1, 7000 do t[i] = i + 0.5 end local f = ('%g'):rep(7000)",
     "string.format(f, unpack(t))"},
    {"a long number text in arithmetic", "local s = '1' .. (' '):rep(2^20)", "local x = s + 1"},
    {"max of thousands of long number texts", kLongNumberTexts, "math.max(unpack(t))"},
    {"format of thousands of long number texts", kLongNumberTexts, "string.format(('%d'):rep(7990), unpack(t))"},
    {"char of thousands of long number texts", kLongNumberTexts, "string.char(unpack(t))"},
    {"out of thousands of long texts", kLongNumberTexts, "out(0, unpack(t))"},
    {"a long text compared in a coroutine", "local a = ('a'):rep(2^20) local co = coroutine.wrap(function() "
     "while true do local x = a < a coroutine.yield() end end)", "co()"},
};

std::string Loop(const Case& c) {
  return std::string("FREE = 0 ") + c.setup + " while true do " + c.step + " FREE = FREE + 1 end";
}

TEST_F(LuaLibraryChargesTest, HostileLoopsEndWithTheBudgetErrorAfterTheSameWork) {
  const CountsDecide countsDecide;
  for (const Case& c : kHostileLoops) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string source = "function OnFrame() " + Loop(c) + " end";
    float rounds[2] = {};
    for (float& r : rounds) {
      ASSERT_NE(Create(source), nullptr) << g_Script.scriptError.Text();
      CallModelLua(g_Script.modelLua, "OnFrame");
      EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
      EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
      r = Variable("FREE").value;
    }
    // The budget counts work, never time: two runs stop after the same round.
    EXPECT_EQ(rounds[0], rounds[1]);
    g_Script.systemScriptText = source;
    ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallSystemLua("OnFrame");
    EXPECT_EQ(g_Script.systemError.code, kLuaRuntimeError);
    EXPECT_NE(g_Script.systemError.Text().find("ran too long"), std::string::npos) << g_Script.systemError.Text();
    TearDown();
  }
}

TEST_F(LuaLibraryChargesTest, APcallThatCatchesTheErrorCannotCarryOn) {
  const CountsDecide countsDecide;
  // FREE = 1 after the pcall must never run: past the budget every instruction fails.
  const char* loops[] = {
      "local t = {} while true do table.insert(t, 1, 1) end",
      "local a = ('a'):rep(2^20) while true do local x = a < a end",
      // Spent inside one sort, with no instruction between the comparisons.
      "local s = ('a'):rep(2^20) local t = {} for i = 1, 5000 do t[i] = s end table.sort(t)",
  };
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    SetUp();
    ASSERT_NE(Create(std::string("function OnFrame() pcall(function() ") + loop + " end) FREE = 1 end"), nullptr);
    CallModelLua(g_Script.modelLua, "OnFrame");
    EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
    EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
    EXPECT_EQ(Variable("FREE").value, 0.0f);
    TearDown();
  }
}

TEST_F(LuaLibraryChargesTest, ACallThatSpendsTheBudgetInItsLastInstructionsFails) {
  const CountsDecide countsDecide;
  // Six comparisons of 2 MB texts are more than the budget, in too few instructions for the hook to look.
  const std::string compare = "local a = ('a'):rep(2^21) for i = 1, 6 do local x = a < a end";
  ASSERT_NE(Create("function OnFrame() " + compare + " end"), nullptr) << g_Script.scriptError.Text();
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
  // The same at the top level fails the creation.
  EXPECT_EQ(Create(compare), nullptr);
  EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
}

TEST_F(LuaLibraryChargesTest, ChargedFunctionsGiveTheirUsualResults) {
  ASSERT_NE(Create(R"(
    function OnFrame()
      local ok = true
      local t = {3, 1, 2}
      table.sort(t) ok = ok and table.concat(t, ",") == "1,2,3"
      table.sort(t, function(a, b) return a > b end) ok = ok and table.concat(t, ",", 2, 3) == "2,1"
      table.insert(t, 1, 9) table.insert(t, 7) ok = ok and table.concat(t, " ") == "9 3 2 1 7"
      ok = ok and table.remove(t, 1) == 9 and table.remove(t) == 7 and #t == 3
      ok = ok and table.maxn({1, 2, [10] = 3, [2.5] = 1, x = 1}) == 10 and table.maxn({x = 1}) == 0
      local seen = 0
      ok = ok and table.foreach({a = 1, b = 2}, function(k, v) seen = seen + v end) == nil and seen == 3
      ok = ok and table.foreach({5, 6}, function(k, v) if v == 6 then return k end end) == 2
      local order = ""
      ok = ok and table.foreachi({"a", "b", "c"}, function(i, v) order = order .. i .. v end) == nil
      ok = ok and order == "1a2b3c"
      ok = ok and ("abc"):upper() == "ABC" and ("ABC"):lower() == "abc" and ("abc"):reverse() == "cba"
      ok = ok and string.format("%5.1f|%s", 2.25, "x") == "  2.2|x" and ("hello"):sub(2, -2) == "ell"
      local a, b, c = ("AB"):byte(1, -1)
      ok = ok and a == 65 and b == 66 and c == nil and string.char(72, 105) == "Hi"
      ok = ok and select("#", unpack({1, 2, 3})) == 3 and select(2, "a", "b", "c") == "b"
      ok = ok and tonumber("  12  ") == 12 and tonumber("ff", 16) == 255 and tonumber("x") == nil
      ok = ok and collectgarbage("count") > 0 and loadstring("return 4")() == 4
      ok = ok and ("a" < "b") and not ("b" <= "a") and ("x" .. "y") == "xy" and "10" + 1 == 11
      local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end)
      local r1, v1 = coroutine.resume(co, 1, 2)
      local r2, v2 = coroutine.resume(co, 5)
      local r3, v3 = coroutine.resume(co)
      ok = ok and r1 and v1 == 3 and r2 and v2 == 10 and not r3 and v3 == "cannot resume dead coroutine"
      local gen = coroutine.wrap(function(a) coroutine.yield(a, a + 1) error("stop") end)
      local g1, g2 = gen(4)
      local okCall, message = pcall(gen)
      ok = ok and g1 == 4 and g2 == 5 and not okCall and string.find(message, "^%[string \"test.txt\"%]:%d+: stop$")
      ok = ok and not pcall(coroutine.wrap, 1) and not pcall(coroutine.resume, 1)
      FREE = ok and 1 or 0
    end)"),
            nullptr)
      << g_Script.scriptError.Text();
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, 0) << g_Script.scriptError.Text();
  EXPECT_EQ(Variable("FREE").value, 1.0f);
}

TEST_F(LuaLibraryChargesTest, ErrorTextsThatAreNotUtf8ShowTheirBadBytesReplaced) {
  const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* message;  // a Lua string literal's contents
    std::string expected;
  } cases[] = {
      {"caf\\195\\169", "caf\xC3\xA9\n"},
      {"a\\255b", "a" + kBad + "b\n"},
      {"a\\0b", "a" + kBad + "b\n"},
      {"\\237\\160\\128", kBad + kBad + kBad + "\n"},  // an encoded surrogate
      {"\\192\\175", kBad + kBad + "\n"},              // an overlong '/'
      {"x\\226\\130", "x" + kBad + kBad + "\n"},       // cut short at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_NE(Create(std::string("function OnFrame() error('") + c.message + "', 0) end"), nullptr);
    CallModelLua(g_Script.modelLua, "OnFrame");
    EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
    EXPECT_EQ(g_Script.scriptError.Text(), c.expected);
  }
  // A long message of stray continuation bytes is cut to whole replacements, never to nothing.
  ASSERT_NE(Create("function OnFrame() error(('\\128'):rep(300), 0) end"), nullptr);
  CallModelLua(g_Script.modelLua, "OnFrame");
  const std::string_view text = g_Script.scriptError.Text();
  EXPECT_EQ(text.size(), 84 * kBad.size() + 1);
  EXPECT_EQ(text.substr(0, 3), kBad);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
