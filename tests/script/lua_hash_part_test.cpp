// A table's hash part holds at most kLuaMaxHashEntries entries, so that growing one whose number keys all
// share a hash chain (one instruction that moves every key) stays short; the array part is not bounded.
#include <string>

#include "lua_fixture.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"

namespace {

using LuaHashPartTest = LuaHostTest;

TEST_F(LuaHashPartTest, TheHashPartStopsAtItsLimitAndTheArrayPartDoesNot) {
  ASSERT_NE(Create(R"(
    local hashed = {}
    local ok = pcall(function() for i = 1, 16384 do hashed['k' .. i] = i end end)
    if not ok then out(0, 'the limit itself failed') end
    local ok, message = pcall(function() hashed.one_more = 1 end)
    if ok or message ~= 'not enough memory' then out(1, 'one more went in') end
    local array = {}
    for i = 1, 100000 do array[i] = i end
    if #array ~= 100000 then out(2, 'the array part is short') end
    -- The block of a string is never taken for a hash part unless it has exactly such a size.
    if #(('x'):rep(1310694)) ~= 1310694 then out(3, 'a long string failed') end
  )"),
            nullptr)
      << g_Script.scriptError.Text();
  for (int line = 0; line <= 3; ++line) EXPECT_EQ(g_Script.scriptTextLines.Line(line), "") << line;
}

TEST_F(LuaHashPartTest, CollidingNumberKeysEndWithTheMemoryErrorBeforeTheirGrowthTakesSeconds) {
  // Number keys whose halves add to the same sum: added over calls as the backstop allows, they fail
  // with the memory error at the hash part's limit instead of growing into a table whose next growth
  // would hold the thread for seconds in one instruction.
  ASSERT_NE(Create("local function key(i) return 1 + (i * 2^32 + 2^31 - i) / 2^52 end t = {} n = 0 "
                   "function OnFrame() while true do n = n + 1 t[key(n)] = true end end"),
            nullptr)
      << g_Script.scriptError.Text();
  for (int call = 0; call < 100; ++call) {
    CallModelLua(g_Script.modelLua, "OnFrame");
    if (g_Script.scriptError.code == kLuaMemoryError) break;
    ASSERT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
  }
  EXPECT_EQ(g_Script.scriptError.code, kLuaMemoryError) << g_Script.scriptError.Text();
}

}  // namespace
