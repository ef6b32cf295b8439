// Honest scripts that keep many keys or long texts run to their end: a state is bounded by its bytes,
// not by the count of its keys.
#include <cstdio>
#include <string>

#include "lua_fixture.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_threads.h"
#include "script/seam/script_state.h"
#include "tests/support/counts_decide.h"

namespace {

using LuaLargeTablesTest = LuaHostTest;

TEST_F(LuaLargeTablesTest, ManyKeysAndLongTextsFitTheStatesMemory) {
  const struct {
    const char* name;
    const char* source;  // its top level writes its result into line 0
    const char* result;
  } kCases[] = {
      {"20,000 string keys", "local t, n = {}, 0 for i = 1, 20000 do t['key' .. i] = i end "
                             "for k, v in pairs(t) do n = n + v end out(0, n)",
       "200010000.00"},
      {"a map of visited cells keyed x,z", "local seen, n = {}, 0 for x = -75, 74 do for z = -75, 74 do "
                                           "seen[x .. ',' .. z] = true end end "
                                           "for k in pairs(seen) do n = n + 1 end out(0, n, seen['-75,74'])",
       "22500.00true"},
      {"more than 16,384 globals", "for i = 1, 20000 do _G['g' .. i] = i end out(0, g1 + g16385 + g20000)",
       "36386.00"},
      {"number keys from 100,000", "local t = {} for i = 100000, 199999 do t[i] = i end out(0, t[199999] - t[100000])",
       "99999.00"},
      {"a text of 1,310,695 bytes", "out(0, #string.rep('x', 1310695))", "1310695.00"},
      {"a text of 2,621,415 bytes", "out(0, #string.rep('x', 2621415))", "2621415.00"},
      {"a text of 5,242,855 bytes", "out(0, #string.rep('z', 5242855))", "5242855.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_NE(Create(c.source), nullptr) << g_Script.scriptError.Text();
    EXPECT_EQ(g_Script.scriptTextLines.Line(0), c.result);
  }
}

// Texts near the sizes where the state's blocks change, built one after another with the garbage
// collected between, in one top level: the counts let it run to its end, and its work takes far less
// processor time than the limit, so that a busy machine does not end it either.
TEST_F(LuaLargeTablesTest, LongTextsBuiltOneAfterAnotherRunToTheirEnd) {
  const std::int64_t before = ScriptCallsProcessorTime();
  ASSERT_NE(Create("local total = 0 "
                   "for _, n in ipairs({1310694, 1310695, 2621414, 2621415, 5242854, 5242855}) do "
                   "local s = string.rep('x', n) total = total + #s collectgarbage() end "
                   "out(0, total)"),
            nullptr)
      << g_Script.scriptError.Text();
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "18349927.00");
  std::printf("the texts took %.3f s of processor time\n",
              static_cast<double>(ScriptCallsProcessorTime() - before) / 1e9);
}

TEST_F(LuaLargeTablesTest, ALogKeyedByFrameNumbersKeepsEveryFrame) {
  // One entry a call, for as many calls as a long session has frames.
  constexpr int kFrames = 100'000;
  ASSERT_NE(Create("log = {} frame = 100000 "
                   "function OnFrame() log[frame] = frame * 2 frame = frame + 1 end "
                   "function OnReset() local n = 0 for k, v in pairs(log) do n = n + 1 end "
                   "out(0, n, ' ', log[100000], ' ', log[frame - 1]) end"),
            nullptr)
      << g_Script.scriptError.Text();
  for (int call = 0; call < kFrames; ++call) {
    CallModelLua(g_Script.modelLua, "OnFrame");
    ASSERT_EQ(g_Script.scriptError.code, kLuaOk) << call << ": " << g_Script.scriptError.Text();
  }
  CallModelLua(g_Script.modelLua, "OnReset");
  ASSERT_EQ(g_Script.scriptError.code, kLuaOk) << g_Script.scriptError.Text();
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "100000.00 200000.00 399998.00");
}

TEST_F(LuaLargeTablesTest, ATablePastTheStatesMemoryStillGetsTheMemoryError) {
  // Without a count of keys, the bytes still bound a table's hash part.
  const CountsDecide countsDecide;
  EXPECT_EQ(Create("local t = {} for i = 1, 1e7 do t[i * 1.5] = {} end"), nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_NE(g_Script.scriptError.Text().find("not enough memory"), std::string::npos) << g_Script.scriptError.Text();
}

}  // namespace
