// collectgarbage in the hosts: Lua 5.0's forms, Lua 5.1's options, and the collector's pacing held to a
// range in which no setting makes every allocation a walk of the whole heap.
#include <string>

#include "lua_fixture.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"
#include "tests/support/counts_decide.h"

namespace {

using LuaCollectorSettingsTest = LuaHostTest;

TEST_F(LuaCollectorSettingsTest, PacingIsHeldToItsRangeAndTheOtherOptionsWorkAsUsual) {
  ASSERT_NE(Create(R"(
    local function check(condition, line) if not condition then out(line, 'failed') end end
    check(collectgarbage('setpause', 0) == 200, 0)
    check(collectgarbage('setpause', 5000) == 100, 1)
    check(collectgarbage('setpause', 0 / 0) == 400, 2)
    check(collectgarbage('setstepmul', 1e9) == 200, 3)
    check(collectgarbage('setstepmul', -1) == 400, 4)
    check(collectgarbage('setstepmul', 300) == 100, 5)
    check(collectgarbage('setpause') == 100, 6)  -- an absent value is 0, held to 100
    check(type(collectgarbage('count')) == 'number' and collectgarbage('count') > 0, 7)
    check(type(collectgarbage('step')) == 'boolean', 8)
    check(collectgarbage('collect') == 0 and collectgarbage('stop') == 0 and collectgarbage('restart') == 0, 9)
    check(select('#', collectgarbage()) == 0 and select('#', collectgarbage(100)) == 0, 10)
  )"),
            nullptr)
      << g_Script.scriptError.Text();
  for (int line = 0; line <= 10; ++line) EXPECT_EQ(g_Script.scriptTextLines.Line(line), "") << line;
}

TEST_F(LuaCollectorSettingsTest, AllocationsUnderTheWorstPacingEndWithTheBudget) {
  const CountsDecide countsDecide;
  // Without the range each allocation would walk the 30,000 tables: minutes of work for one call.
  ASSERT_NE(Create("heap = {} for i = 1, 30000 do heap[i] = {} end "
                   "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9) "
                   "function OnFrame() while true do local t = {} end end"),
            nullptr)
      << g_Script.scriptError.Text();
  CallModelLua(g_Script.modelLua, "OnFrame");
  EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
  EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
}

}  // namespace
