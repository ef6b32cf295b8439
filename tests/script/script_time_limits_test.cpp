// The processor-time backstop behind the counted budgets: work that the counts miss, inside single
// instructions of the interpreter or inside a built-in, still ends a run or call with the budget's error,
// in both Lua hosts and the SCRIPT block. Each case would run for many seconds to minutes without it.
#include <time.h>

#include <string>

#include "builtin_fixture.h"
#include "script/block/script_block_interpreter.h"
#include "script/block/script_block_run.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

namespace {

// Number keys whose two 32-bit halves add to the same sum share one hash chain: key i is
// 1 + (i * 2^32 + 2^31 - i) / 2^52, whose high half is 0x3FF00000 + i and low half 2^31 - i. The missing
// key is the next one, so each look-up walks the whole chain.
constexpr char kCollidingKeys[] =
    "local function key(i) return 1 + (i * 2^32 + 2^31 - i) / 2^52 end "
    "local keys = {} for i = 1, 3000 do keys[key(i)] = true end "
    "local missing = key(3001) ";

struct Case {
  const char* name;
  const char* setup;  // the top level
  const char* frame;  // the body of OnFrame
};

const Case kCountsMiss[] = {
    {"look-ups of a missing key among colliding ones", kCollidingKeys,
     "while true do local found = keys[missing] end"},
    {"calls with thousands of values passed on", "local t = {} for i = 1, 7990 do t[i] = i end "
     "local function h(...) local first = ... end local function pass(...) while true do h(...) end end",
     "pass(unpack(t))"},
};

// The application's frame values cost 200 microseconds of processor time each time a built-in reads them.
class SlowServices : public RecordingScriptServices {
 public:
  const ScriptFrameInfo& Frame() const override {
    timespec start{}, now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do {
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1'000'000'000 + (now.tv_nsec - start.tv_nsec) < 200'000);
    return frame;
  }
};

class ScriptTimeBackstopTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    g_Script.services = slowServices;
  }

  // Both hosts: the top level of setup, then OnFrame with the body; both calls must fail with the budget's
  // error and leave the state.
  void ExpectBothHostsStopped(const std::string& setup, const std::string& frame) {
    const std::string source = setup + " function OnFrame() " + frame + " end";
    CloseModelLua(g_Script.modelLua);
    g_Script.modelLua = CreateModelLua(source, "model.txt");
    ASSERT_NE(g_Script.modelLua, nullptr) << g_Script.scriptError.Text();
    CallModelLua(g_Script.modelLua, "OnFrame");
    EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
    EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
    g_Script.systemScriptText = source;
    ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
    CallSystemLua("OnFrame");
    EXPECT_EQ(g_Script.systemError.code, kLuaRuntimeError);
    EXPECT_NE(g_Script.systemError.Text().find("ran too long"), std::string::npos) << g_Script.systemError.Text();
  }

  SlowServices slowServices;
};

TEST_F(ScriptTimeBackstopTest, LuaWorkInsideSingleInstructionsEndsWithTheBudgetError) {
  for (const Case& c : kCountsMiss) {
    SCOPED_TRACE(c.name);
    ExpectBothHostsStopped(c.setup, c.frame);
  }
}

TEST_F(ScriptTimeBackstopTest, ATopLevelThatTheCountsMissFailsTheCreation) {
  const std::string source = std::string(kCollidingKeys) + "while true do local found = keys[missing] end";
  EXPECT_EQ(CreateModelLua(source, "model.txt"), nullptr);
  EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
  EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
}

TEST_F(ScriptTimeBackstopTest, SlowBuiltinsEndTheCallAndPcallCannotCarryOn) {
  // Each _FPS costs far more than its count; the out after the pcall must never run.
  ExpectBothHostsStopped("", "pcall(function() while true do _FPS() end end) out(0, 'carried on')");
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "");
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "");
}

TEST_F(ScriptTimeBackstopTest, ASlowBuiltinEndsTheScriptBlockRunWithTheWorkLimitError) {
  // 33,000 rounds before the statement limit, 6.6 s of the application's time: the backstop stops it first.
  g_ModelTables.scriptText = "LABEL L A = _FPS() GOTO L";
  EXPECT_EQ(RunModelScript(slowServices), kScriptWorkLimit) << g_Script.scriptError.Text();
}

}  // namespace
