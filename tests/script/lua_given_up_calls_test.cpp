// Work that no count inside the interpreter can stop, because it happens inside one step (a parse, one
// instruction, one library routine): the caller gives such a call up once its script thread has spent
// the call's bound, the state is dropped, and the caller goes on; the next script runs as usual.
// The bound is brought near (a few milliseconds) for the call that should be given up, and each case's
// work takes many times that, so the give-up does not depend on how fast the machine is.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lua_fixture.h"
#include "scenes/recording_script_services.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_threads.h"
#include "script/seam/script_time_limits.h"

namespace {

constexpr std::int64_t kNearBound = 10'000'000;  // 10 ms of processor time

// Waits (up to a minute) until no script thread given up on still runs, so that no case leaves work
// behind for the next or for the program's exit.
void WaitForAbandonedThreads() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (AbandonedScriptThreads() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(AbandonedScriptThreads(), 0) << "a script thread given up on did not end within two minutes";
}

// Sets the limit for one scope and puts the default back.
class TimeLimit {
 public:
  explicit TimeLimit(std::int64_t nanoseconds) { SetScriptTimeLimit(nanoseconds); }
  ~TimeLimit() { SetScriptTimeLimit(kScriptTimeLimitNanoseconds); }
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;
};

// A text of n copies of piece.
std::string Repeat(std::string_view piece, int n) {
  std::string text;
  text.reserve(piece.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) text += piece;
  return text;
}

// A list of n values, each the text "1" and a megabyte of spaces, as the script's top level makes it.
std::string MegabyteArguments(int n) {
  return "local big = '1' .. (' '):rep(2^20) local args = {} for i = 1, " + std::to_string(n) +
         " do args[i] = big end ";
}

// Number keys whose two 32-bit halves add to one value share one hash chain; each insert of a new one
// into a full table moves the whole chain.
constexpr char kCollidingKeys[] =
    "local function key(i) return 1 + (i * 2^32 + 2^31 - i) / 2^52 end "
    "local t = {} for i = 1, 4096 do t[key(i)] = true end local n = 4096 ";

// A table whose border Lua 5.1 counts key by key: a full array part, and keys beyond it at every power
// of two up to the integer range, so that the doubling search overflows and falls back to counting.
// The string keys leave room in the hash part, so that the keys beyond go there without a rehash
// (which would grow the array part over them).
constexpr char kCountedBorder[] =
    "local t = {} for i = 1, 40 do t['s' .. i] = true end for i = 1, 2^17 do t[i] = true end "
    "local j = 2^17 + 1 while j < 2^31 do t[j] = true j = j * 2 end ";

struct Case {
  const char* name;
  std::string topLevel;  // the model's top level
  std::string frame;     // OnFrame's body; empty when the top level is the call given up on
  // The library routine passes the interpreter's own checks now and then (charged conversions, a
  // built-in charged for its arguments up front), so the call may also end there, at the limit, with
  // the same error and its state kept; which comes first depends on the machine's timing. Without the
  // flag nothing but the caller's wait can end the call.
  bool checksMayEndIt = false;
};

std::vector<Case> Cases() {
  return {
      {"an 'or' chain parsed by loadstring", "",
       "loadstring('local a return ' .. ('a or '):rep(15000) .. 'a')"},
      {"a 65 KB script: its own parse counts", "local a return " + Repeat("a or ", 13000) + "a", ""},
      {"inserts into a full table of colliding keys", kCollidingKeys,
       "for r = 1, 30 do t[key(n)] = nil n = n + 1 t[key(n)] = true end"},
      {"math.max of megabyte texts", MegabyteArguments(1500), "math.max(unpack(args))", true},
      {"string.format of megabyte texts", MegabyteArguments(1500),
       "string.format(('%d'):rep(#args), unpack(args))", true},
      {"string.char of megabyte texts", MegabyteArguments(1500), "string.char(unpack(args))", true},
      {"out of megabyte texts", MegabyteArguments(1500), "out(0, unpack(args))", true},
      {"a border counted key by key", kCountedBorder, "for r = 1, 3000 do local n = #t end"},
  };
}

class LuaGivenUpCallTest : public LuaHostTest {
 protected:
  void TearDown() override {
    WaitForAbandonedThreads();
    CloseModelLua(g_Script.modelLua);
    g_Script.modelLua = nullptr;
    CloseSystemLua();
    LuaHostTest::TearDown();
  }

  // After a call was given up the model's scripts go on: a new state runs and writes its line.
  void ExpectAnHonestScriptRuns() {
    ASSERT_NE(Create("function OnFrame() out(1, 'still here') end"), nullptr) << g_Script.scriptError.Text();
    CallModelLua(g_Script.modelLua, "OnFrame");
    EXPECT_EQ(g_Script.scriptError.code, kLuaOk) << g_Script.scriptError.Text();
    EXPECT_EQ(g_Script.scriptTextLines.Line(1), "still here");
  }
};

TEST_F(LuaGivenUpCallTest, WorkInsideOneStepIsGivenUpAtTheBoundAndTheCallerGoesOn) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::uint64_t givenUpBefore = GivenUpScriptCalls();
    const auto start = std::chrono::steady_clock::now();
    bool keptState = false;
    if (c.frame.empty()) {
      const TimeLimit near(kNearBound);
      EXPECT_EQ(Create(c.topLevel), nullptr);
      EXPECT_EQ(g_Script.scriptError.code, kLuaLoadFailed);
    } else {
      ASSERT_NE(Create(c.topLevel + " function OnFrame() " + c.frame + " end"), nullptr) << g_Script.scriptError.Text();
      const TimeLimit near(kNearBound);
      CallModelLua(g_Script.modelLua, "OnFrame");
      EXPECT_EQ(g_Script.scriptError.code, kLuaRuntimeError);
      keptState = g_Script.modelLua != nullptr;
      if (!c.checksMayEndIt) {
        EXPECT_FALSE(keptState);  // the state went with its thread
      }
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
    EXPECT_EQ(GivenUpScriptCalls(), givenUpBefore + (keptState ? 0 : 1));  // given up exactly when the state went
    EXPECT_EQ(g_Script.scriptTextLines.Line(0), "");  // the given-up out wrote nothing
    std::printf("%-50s waited %6.1f ms\n", c.name,
                std::chrono::duration<double, std::milli>(waited).count());
    WaitForAbandonedThreads();
    EXPECT_EQ(g_Script.scriptTextLines.Line(0), "") << "written once the given-up call's thread went on";
    ExpectAnHonestScriptRuns();
  }
}

// The caller goes on making calls while the call it gave up on is still parsing on its own thread. When
// that call comes back, what it would still do (its output, the read-back of its variables) changes
// nothing; the caller's own calls keep theirs. (Under ThreadSanitizer this also checks that the two
// threads share nothing unguarded: tools/tsan.sh.)
TEST_F(LuaGivenUpCallTest, TheCallerGoesOnBesideACallGivenUpAndWhatThatCallDoesLaterChangesNothing) {
  ASSERT_NE(Create("function OnFrame() loadstring('local a return ' .. ('a or '):rep(15000) .. 'a') "
                   "SPEED = 7 print('late') out(0, 'late') end"),
            nullptr)
      << g_Script.scriptError.Text();
  const std::size_t printedBefore = g_Script.frameOutput.printedInAll;
  {
    const TimeLimit near(kNearBound);
    CallModelLua(g_Script.modelLua, "OnFrame");
  }
  ASSERT_EQ(g_Script.modelLua, nullptr) << "the call was not given up";

  ASSERT_NE(Create("function OnFrame() FREE = FREE + 1 out(1, FREE) end"), nullptr) << g_Script.scriptError.Text();
  int calls = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  do {
    CallModelLua(g_Script.modelLua, "OnFrame");
    ASSERT_EQ(g_Script.scriptError.code, kLuaOk) << g_Script.scriptError.Text();
    ++calls;
  } while (AbandonedScriptThreads() > 0 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(AbandonedScriptThreads(), 0) << "a script thread given up on did not end within two minutes";

  EXPECT_EQ(Variable("SPEED").value, 0.0f);
  EXPECT_EQ(Variable("FREE").value, static_cast<float>(calls));
  EXPECT_EQ(g_Script.scriptTextLines.Line(0), "");
  EXPECT_EQ(g_Script.scriptTextLines.Line(1), std::to_string(calls) + ".00");
  EXPECT_EQ(g_Script.frameOutput.printedInAll, printedBefore);
}

// _RELOAD inside a scenario call builds the model, whose top level is a long parse: the model's run
// has what the scenario's call has left, is given up, and the scenario's call ends with it.
TEST_F(LuaGivenUpCallTest, AModelBuiltInsideAScenarioCallCountsTowardThatCall) {
  RecordingScriptServices services;
  const std::filesystem::path model = std::filesystem::path(testing::TempDir()) / "given_up_reload.txt";
  {
    std::ofstream file(model, std::ios::binary);
    file << "Val{}Key{}Body{Core(){}}Lua{\nlocal a return " << Repeat("a or ", 13000) << "a\n}\n";
  }
  services.folders.modelPath = model.string();
  g_Script.services = services;
  g_Script.systemScriptText = "function OnFrame() for i = 1, 20 do _RELOAD() end out(0, 'carried on') end";
  ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  const std::uint64_t givenUpBefore = GivenUpScriptCalls();
  {
    const TimeLimit near(kNearBound);
    CallSystemLua("OnFrame");
  }
  EXPECT_EQ(g_Script.systemError.code, kLuaRuntimeError);
  EXPECT_NE(g_Script.systemError.Text().find("ran too long"), std::string::npos) << g_Script.systemError.Text();
  EXPECT_EQ(g_Script.systemTextLines.Line(0), "");
  EXPECT_EQ(g_Script.modelLua, nullptr);
  EXPECT_NE(g_Script.scriptError.Text().find("ran too long"), std::string::npos) << g_Script.scriptError.Text();
  EXPECT_GE(GivenUpScriptCalls(), givenUpBefore + 1);
  WaitForAbandonedThreads();
  std::filesystem::remove(model);
}

// Past the bound of threads given up on that still run, a new call does not start and says why; once
// they end, calls start again.
TEST_F(LuaGivenUpCallTest, TooManyThreadsGivenUpOnRefuseNewCallsUntilTheyEnd) {
  const std::string slowParse = "local a return " + Repeat("a or ", 13000) + "a";
  {
    const TimeLimit near(kNearBound);
    for (int i = 0; i < kMaxAbandonedScriptThreads; ++i) EXPECT_EQ(Create(slowParse), nullptr);
  }
  if (AbandonedScriptThreads() == kMaxAbandonedScriptThreads) {  // none ended meanwhile
    EXPECT_EQ(Create("x = 1"), nullptr);
    EXPECT_NE(g_Script.scriptError.Text().find("still running"), std::string::npos) << g_Script.scriptError.Text();
  }
  WaitForAbandonedThreads();
  ExpectAnHonestScriptRuns();
}

}  // namespace
