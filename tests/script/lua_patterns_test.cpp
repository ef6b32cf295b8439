// The scripts' pattern functions against Lua 5.1's own: a plain state with the stock libraries is the
// reference, and every case must give the same results, captures, positions and error messages in both.
// Then the budget: hostile patterns end with its error in both hosts, and the matcher's nesting is bounded.
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "lua_fixture.h"
#include "script/lua/lua_pattern_match.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"
#include "tests/support/counts_decide.h"

namespace {

// Defined in both states: Show turns any results into one text (type and value of each), Gm lists what
// a gmatch iterator gives (at most 40 matches), F and T are a gsub replacement function and table.
constexpr char kPrelude[] = R"(
function Show(...)
  local out = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    out[#out + 1] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(out, ' ')
end
function Gm(iterate, s, p)
  local it = iterate(s, p)
  local out = {}
  for i = 1, 40 do
    local line = Show(it())
    if line == '' then break end
    out[#out + 1] = line
  end
  return table.concat(out, ',')
end
function F(a, b)
  if a == 'b' then return nil end
  if a == 'c' then return false end
  if a == '(' then return {} end
  if a == ')' then return 12 end
  return '<' .. tostring(a) .. '|' .. tostring(b) .. '>'
end
T = {a = 'A', b = false, c = 7, [''] = 'E', ['('] = true, [1] = 'one'}
)";

// A stock state and a sandboxed one, each with the prelude.
class PatternReference : public ::testing::Test {
 protected:
  void SetUp() override {
    stock_ = luaL_newstate();
    ASSERT_NE(stock_, nullptr);
    luaL_openlibs(stock_);
    // The || makes a failed load skip the pcall and leave its message on the stack, so the
    // assertion fails with that text; sizeof kPrelude - 1 leaves out the terminating zero. Because
    // this is an ASSERT, a failure returns from SetUp before the sandboxed state is made.
    ASSERT_EQ(luaL_loadbuffer(stock_, kPrelude, sizeof kPrelude - 1, "prelude") || lua_pcall(stock_, 0, 0, 0), 0)
        << lua_tostring(stock_, -1);
    // The sandboxed state is prepared with an empty option set and then runs the same prelude
    // through the host's own runner, so Show, Gm, F and T exist in both states.
    ours_ = NewLuaState();
    ASSERT_NE(ours_, nullptr);
    LuaHostError error;
    ASSERT_TRUE(PrepareLuaState(ours_, {}, error)) << error.Text();
    ASSERT_TRUE(RunLuaSource(ours_, kPrelude, "prelude", error)) << error.Text();
  }
  void TearDown() override {
    lua_close(stock_);
    CloseLuaState(ours_);
  }

  // Sets the global in both states.
  void SetString(const char* name, std::string_view value) {
    // Each state has its own stack and globals, so the same value is pushed and stored once per
    // state.
    for (lua_State* state : {stock_, ours_}) {
      lua_pushlstring(state, value.data(), value.size());
      lua_setglobal(state, name);
    }
  }
  // A null pointer stores nil, so the Lua call sees the optional argument as absent; otherwise
  // both states get the same number.
  void SetNumberOrNil(const char* name, const lua_Number* value) {
    for (lua_State* state : {stock_, ours_}) {
      if (value != nullptr) {
        lua_pushnumber(state, *value);
      } else {
        lua_pushnil(state);
      }
      lua_setglobal(state, name);
    }
  }

  // The global RESULT after running code, which sets it; a run that fails gives its message.
  static std::string Outcome(lua_State* state, const std::string& code, bool sandboxed) {
    // The sandboxed run reports failures through LuaHostError. The stock run pops its message
    // after copying it, which keeps the stack balanced across the hundreds of cases run in one
    // state.
    if (sandboxed) {
      LuaHostError error;
      if (!RunLuaSource(state, code, "case", error)) return "run failed: " + std::string(error.Text());
    } else if (luaL_loadbuffer(state, code.data(), code.size(), "case") != 0 || lua_pcall(state, 0, 0, 0) != 0) {
      std::string message = lua_tostring(state, -1);
      lua_pop(state, 1);
      return "run failed: " + message;
    }
    // Any RESULT that is neither a string nor a number gives "(no result)". The value is popped
    // after being copied, so the stack ends as it began.
    lua_getglobal(state, "RESULT");
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    std::string result = text != nullptr ? std::string(text, length) : "(no result)";
    lua_pop(state, 1);
    return result;
  }

  // Runs the expression in both states (inside pcall) and expects the same outcome; returns ours.
  std::string ExpectSame(const std::string& expression) {
    // Wrapping the call in pcall turns errors into ordinary results, so messages are compared as
    // text like values. For example, string.find('hello world', 'o w') gives "boolean:true
    // number:5 number:7", and an error gives "boolean:false string:" followed by its message.
    const std::string code = "RESULT = Show(pcall(function() return " + expression + " end))";
    const std::string stock = Outcome(stock_, code, false);
    const std::string ours = Outcome(ours_, code, true);
    EXPECT_EQ(ours, stock) << expression;
    return ours;
  }

  lua_State* stock_ = nullptr;
  lua_State* ours_ = nullptr;
};

TEST_F(PatternReference, CasesGiveTheStockResults) {
  const char* const cases[] = {
      // find: positions, captures, init, plain, no specials
      "string.find('hello world', 'o w')", "string.find('hello world', 'o', 6)",
      "string.find('hello world', 'l+')", "string.find('hello world', '(l+)(o)')",
      "string.find('hello', 'l', -2)", "string.find('hello', 'l', -100)", "string.find('hello', 'h', 0)",
      "string.find('hello', '', 10)", "string.find('hello', '', 6)", "string.find('hello', 'o', 6)",
      "string.find('a.b', '.', 1, true)", "string.find('a.b', '.', 2)", "string.find('a+b', '+', 1, 1)",
      "string.find('a+b', 'a+', 1, false)", "string.find('abc', 'c', 2.9)", "string.find('abc', 'b', '2')",
      "string.find('x)y', ')')", "string.find('a\\0b.', '\\0b.')", "string.find('xa\\0b', 'a\\0c')",
      "string.match('xa\\0b', 'a\\0c')", "string.find(12345, 34)", "string.find('abc', 'b', nil, true)",
      "('hello'):find('l')", "('x = 1'):match('(%w+)%s*=%s*(%w+)')",
      // classes and sets
      "string.match('  abc123_!', '%s*(%a+)(%d+)(%p+)')", "string.match('AbC', '%u%l%u')",
      "string.match('a\\0b', '%z')", "string.match('a\\0b', '[%z]')", "string.match('a\\0b', '%Z+')",
      "string.match('deadBEEF!', '%x+')", "string.match('\\t\\n x', '%c+')", "string.match('a-b', '[a-]+')",
      "string.match('x]y', '[]]')", "string.match('x]y', '[^]]+')", "string.match('a^b', '[b^]+')",
      "string.match('abcxyz', '[^a-c]+')", "string.match('a_1-', '[%w_]+')", "string.match('%a', '%%a')",
      "string.match('a.b', '%.')", "string.match('a]b', '[%]]')", "string.match('ABC', '%U*')",
      "string.match('-', '[%-]')", "string.match('ab', '[%a-z]+')", "string.match('a$b', 'a$b')",
      "string.match('a$', 'a%$')", "string.match('ab', '^(a)(b)$')", "string.match('ab', 'b$')",
      // quantifiers
      "string.match('aaa', 'a-b')", "string.match('aaab', 'a-b')", "string.match('<a><b>', '<(.-)>')",
      "string.match('<a><b>', '<(.*)>')", "string.match('ab', 'a?b?c?')", "string.match('', 'a*')",
      "string.match('xaaay', 'a+')", "string.match('*+', '*+')", "string.match('a', 'a**')",
      // anchors
      "string.find('^a', '^^a')", "string.find('aa', '^a', 2)", "string.gsub('hello', '^h', 'j')",
      "string.gsub('aaa', '^a', 'b')", "string.gsub('abc', '$', '-')", "string.gsub('abc', '^', '-')",
      // captures
      "string.match('hello', '()ll()')", "string.find('hello', '()(l)()')", "string.match('abcabc', '(a(b)c)%1')",
      "string.match('xyzxyz', '(x(y)(z))%3')", "string.match('aa', '(a)%1')", "string.match('ab', '(a)%1')",
      "string.match('abc', '()%1')", "string.match('abc', '((a)')", "string.match('abc', '(a')",
      "string.match('abc', 'a)')", "string.find('abc', '%1')", "string.match('abc', '(a)%2')",
      "string.find('abc', '%0')", "string.gsub('abc', '(', 'x')", "string.find(('a'):rep(40), ('(a)'):rep(32))",
      "string.find(('a'):rep(40), ('(a)'):rep(33))", "string.find(('a'):rep(40), ('()'):rep(33))",
      "string.match('a', 'a?(a)')", "string.match('aab', 'a*(a)b')", "string.match('aab', 'a-(a)(b)')",
      // %b and %f
      "string.match('f(a(b)c)d', '%b()')", "string.match('f(a(b', '%b()')", "string.match('\"x\"y\"', '%b\"\"')",
      "string.gsub('THE (quick) fox', '%f[%a]%a+', 'W')", "string.find('THE (quick) fox', '%f[%a]')",
      "string.find('abc', '%f[%z]')", "string.find('abc', '%f[^%z]')", "string.match('hello world', '%f[%w]%w+$')",
      "string.find('abc', '%b')", "string.find('abc', '%ba')", "string.find('abc', '%bab')",
      // malformed patterns, reached and not reached
      "string.find('abc', '%')", "string.find('abc', 'a%')", "string.find('abc', 'x%')",
      "string.find('abc', '[a')", "string.find('abc', 'x[')", "string.find('abc', '[]')", "string.find('abc', '[^]')",
      "string.find('abc', '[%]')", "string.find('abc', '%f')", "string.find('abc', '%fa')",
      "string.find('abc', '%f[a')", "string.find('abc', 'b%f')", "string.match('abc', ')')",
      "string.match('abc', '(()')", "string.gsub('abc', 'b(', '%1')", "string.gsub('abc', 'b(', '%0')",
      // gmatch and gfind
      "Gm(string.gmatch, 'hello world from lua', '%a+')", "Gm(string.gmatch, 'k=v, a=b', '(%w+)=(%w+)')",
      "Gm(string.gmatch, 'abc', '%a*')", "Gm(string.gmatch, 'abc', '')", "Gm(string.gmatch, '^a^b', '^%a')",
      "Gm(string.gmatch, 'abc', '()')", "Gm(string.gfind, 'a1b2', '%d')", "Gm(string.gmatch, 'abc', '[')",
      "Gm(string.gmatch, 'abc', 'x*')", "Gm(string.gmatch, '', 'x*')",
      // gsub: string replacements
      "string.gsub('hello world', 'o', '0')", "string.gsub('hello world', 'o', '0', 1)",
      "string.gsub('hello world', 'o', '0', 0)", "string.gsub('hello world', 'o', '0', -1)",
      "string.gsub('hello', '', '-')", "string.gsub('abc', 'b*', '-')", "string.gsub('hello world', '(%w+)', '<%1>')",
      "string.gsub('hello world', '%w+', '%0 %0')", "string.gsub('abc', '%w', '%1')", "string.gsub('abc', '%w', '%2')",
      "string.gsub('abc', '(%w)', '%2')", "string.gsub('abc', 'b', '%%')", "string.gsub('abc', 'b', '%')",
      "string.gsub('abc', 'b', 'x%')", "string.gsub('abc', 'b', '%x')", "string.gsub('abc', '(b)', '%q%1')",
      "string.gsub('abc', 'b', 5)", "string.gsub('a.b', '%.', '%%.')", "string.gsub('hello', '(l)(l)', '%2%1')",
      "string.gsub('abc', '()', '%1')", "string.gsub('aaa', 'a', 'b', 2.7)", "string.gsub('aaa', 'a', 'b', '2')",
      // gsub: tables and functions
      "string.gsub('abc', '%w', T)", "string.gsub('a(b)c', '.', T)", "string.gsub('abc', '', T)",
      "string.gsub('abc', '(%w)', F)", "string.gsub('abc', '(%w)()', F)", "string.gsub('a(c', '(.)', F)",
      "string.gsub('a)c', '(.)', F)", "string.gsub('abc', '%w', F)", "string.gsub('abc', '%w', function() end)",
      "string.gsub('abc', '%w', {})", "string.gsub('abc', '%w', {a = {}})", "string.gsub('abc', '%w', {a = 1.5})",
      "string.gsub('x', 'x', function() return string.gsub('ab', 'a', 'z') end)",
      // argument errors
      "string.find()", "string.find('a')", "string.find('a', {})", "string.find('a', 'a', 'x')",
      "string.find({}, 'a')", "string.match('a')", "string.gmatch('a')", "string.gsub('a', 'a')",
      "string.gsub('a', 'a', true)", "string.gsub('a', 'a', true, 'x')", "string.gsub('a', 'a', 'b', {})",
      "('a'):find({})",
  };
  // SCOPED_TRACE tags any failure with its expression, and ExpectSame only records mismatches, so
  // every case runs even after one differs.
  for (const char* expression : cases) {
    SCOPED_TRACE(expression);
    ExpectSame(expression);
  }
}

TEST_F(PatternReference, PatternsUpToTheLengthLimitMatchAsStockAndLongerOnesAreRefused) {
  // Only our state is checked here, since the 4098-byte pattern is refused with "pattern too long"
  // there. The 4096-byte patterns below are still accepted.
  EXPECT_NE(Outcome(ours_, "RESULT = Show(pcall(string.find, 'a', ('a?'):rep(2049)))", true).find("pattern too long"),
            std::string::npos);
  // The longest pattern allowed, nested as deep as it goes, matches as the stock one does.
  ExpectSame("string.find(('a'):rep(2048), ('a?'):rep(2048))");
  // This uses 32 captures of 4 bytes each plus 1980 pairs of 2 bytes, so the pattern is 4088 bytes
  // long and holds the most captures along with a long run of optional items.
  ExpectSame("string.match(('a'):rep(40), ('(a?)'):rep(32) .. ('a?'):rep(1980))");
  ExpectSame("string.find(('a'):rep(3000), ('a*'):rep(2048))");
  // There are 2047 lazy items and then an anchor, so the pattern is 4095 bytes long. The '$' makes
  // each lazy item give way until the whole 3000-byte subject is consumed.
  ExpectSame("string.find(('a'):rep(3000), ('a-'):rep(2047) .. '$')");
}

// Stock Lua converts such numbers with a plain cast (2^32 replacements became 0, a start of 1e300 became
// the first byte); ours hold them at the ends of the range.
TEST_F(PatternReference, PositionsAndCountsBeyondTheIntegerRangeAreHeldAtItsEnds) {
  // Only our state is run. Each count or start outside the integer range is held at the nearest
  // end: a count of 2^32 replaces all three letters, -2^63 replaces none, a start of 1e300 lies
  // past the end and gives nil, and a start of -1e300 is held at the low end, so the search begins
  // at byte 1.
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"string.gsub('aaa', 'a', 'b', 2^32)", "boolean:true string:bbb number:3"},
      {"string.gsub('aaa', 'a', 'b', -2^63)", "boolean:true string:aaa number:0"},
      {"string.find('aaa', 'a', 1e300)", "boolean:true nil:nil"},
      {"string.find('aaa', 'a', -1e300)", "boolean:true number:1 number:1"},
      {"string.match('aaa', 'a', 0/0)", "boolean:true string:a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome(ours_, std::string("RESULT = Show(pcall(function() return ") + c.expression + " end))", true),
              c.result)
        << c.expression;
  }
}

// A small generator of its own, so the sweep is the same on every machine and library.
struct SweepRandom {
  std::uint64_t state;
  // The multiply-add wraps modulo 2^64 through unsigned arithmetic. Shifting by 33 keeps the top
  // 31 bits, and % bound maps them to 0..bound-1. Every caller passes a nonzero bound.
  std::uint32_t Next(std::uint32_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33) % bound;
  }
};

TEST_F(PatternReference, RandomPatternsAndSubjectsGiveTheStockResults) {
  // Besides valid items, the pieces include malformed ones ("[", "%", "%f", "%b", "[^]", a lone
  // ")") and bytes above 127. This way the class tests on high bytes and the error paths are
  // compared as well as the matches.
  const char* const pieces[] = {
      "a", "b", "c", ".", "%a", "%d", "%s", "%w", "%W", "%p", "%z", "%%", "%(", "[ab]", "[^a]", "[a-c]",
      "[%d_]", "[]]", "[^]", "[", "]", "(", ")", "()", "(a*)", "%1", "%2", "%0", "%b()", "%bab", "%f[%a]",
      "%f[^%w]", "%f", "%b", "*", "+", "-", "?", "^", "$", "%", ".-", "[%a-]", "x", " ", "[\xe0-\xff]",
      "\xe9", "%\xc1", "[^%z]", "[_-\xe9]", "(a)", "(.)",
  };
  // The subject alphabet includes the zero byte, parentheses for %b, and high bytes. Subjects are
  // 0 to 14 bytes long.
  const char subjectBytes[] = {'a', 'b', 'c', '(', ')', '_', '1', ' ', '\0',
                               'x', '%', '.', 'A', '\xe9', '\xc1', '\xff'};
  // "%", "%a" and "%2" are invalid or out-of-range replacements for most patterns, so gsub's
  // errors are compared too.
  const char* const replacements[] = {"x", "%0", "%1", "%2", "%%", "%", "-%1-", "", "%a"};
  // A fixed seed makes all 4000 cases the same on every run, and a failing case number can be
  // reproduced.
  SweepRandom random{25};
  constexpr int kCases = 4000;
  int errors = 0;
  for (int i = 0; i < kCases; ++i) {
    // One pattern in six gets a leading anchor, followed by 1 to 6 random pieces.
    std::string pattern = random.Next(6) == 0 ? "^" : "";
    for (std::uint32_t n = 1 + random.Next(6); n > 0; --n) pattern += pieces[random.Next(std::size(pieces))];
    std::string subject;
    for (std::uint32_t n = random.Next(15); n > 0; --n) subject += subjectBytes[random.Next(std::size(subjectBytes))];
    SetString("S", subject);
    SetString("P", pattern);
    SetString("R", replacements[random.Next(std::size(replacements))]);
    // The start ranges from -5 to 15 and is nil a third of the time. The gsub limit below ranges
    // from -1 to 3 and is nil half the time.
    const lua_Number init = static_cast<lua_Number>(static_cast<int>(random.Next(21)) - 5);
    SetNumberOrNil("I", random.Next(3) == 0 ? nullptr : &init);
    const lua_Number most = static_cast<lua_Number>(static_cast<int>(random.Next(5)) - 1);
    SetNumberOrNil("N", random.Next(2) == 0 ? nullptr : &most);
    // Each case calls seven functions with the same subject and pattern. Each call has its own
    // pcall, so one error does not hide the others.
    const std::string code =
        "RESULT = Show(pcall(string.find, S, P, I)) .. '#' .. Show(pcall(string.find, S, P, I, true)) .. '#' .."
        " Show(pcall(string.match, S, P, I)) .. '#' .. Show(pcall(Gm, string.gmatch, S, P)) .. '#' .."
        " Show(pcall(string.gsub, S, P, R, N)) .. '#' .. Show(pcall(string.gsub, S, P, T)) .. '#' .."
        " Show(pcall(string.gsub, S, P, F, N))";
    const std::string stock = Outcome(stock_, code, false);
    const std::string ours = Outcome(ours_, code, true);
    // A case counts as an error case if any of its seven stock calls failed.
    if (stock.find("boolean:false") != std::string::npos) ++errors;
    // ASSERT stops at the first mismatch, so a broken matcher reports one case instead of
    // thousands.
    ASSERT_EQ(ours, stock) << "pattern '" << pattern << "' subject '" << subject << "' case " << i;
  }
  // The sweep reaches the error paths as well as the matches.
  EXPECT_GT(errors, kCases / 10);
  EXPECT_LT(errors, kCases * 9 / 10);
}

}  // namespace

namespace {

using LuaPatternBudgetTest = LuaHostTest;

// Runs the body as OnFrame in the model host and then in the scenario host; returns both errors.
std::pair<LuaHostError, LuaHostError> RunInBothHosts(LuaPatternBudgetTest& test, const std::string& body) {
  // The model host runs first and the scenario host second. Both read and write the global
  // g_Script, so each error is copied out right after its own call.
  const std::string source = "function OnFrame()\n" + body + "\nend";
  std::pair<LuaHostError, LuaHostError> errors;
  EXPECT_NE(test.Create(source), nullptr) << g_Script.scriptError.Text();
  // If Create made no model state, the call is skipped, and the model error is whatever Create
  // left in scriptError.
  if (g_Script.modelLua != nullptr) CallModelLua(g_Script.modelLua, "OnFrame");
  errors.first = g_Script.scriptError;
  g_Script.systemScriptText = source;
  EXPECT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  CallSystemLua("OnFrame");
  errors.second = g_Script.systemError;
  return errors;
}

TEST_F(LuaPatternBudgetTest, HostilePatternsEndWithTheBudgetErrorInBothHosts) {
  const CountsDecide countsDecide;
  // The cases reach the budget in several ways: backtracking inside one match, loops of cheap
  // matches, gmatch, a back-reference, %b, long sets and frontiers, plain search, and a match
  // nested in a gsub callback.
  const char* const cases[] = {
      "string.find(('a'):rep(1000), '.-.-.-b')",
      "string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28))",
      "local s = ('a'):rep(600) while true do s:find('.-.-b') end",
      "local s = ('a'):rep(1e6) s:gsub('a*a*a*a*a*b', '')",
      "local s = ('a'):rep(1e5) for w in s:gmatch('a*b') do end",
      "while true do for w in ('ab'):rep(1000):gmatch('%a') do end end",
      "string.match(('a'):rep(1e5), '(a*)%1b')",
      "for m in ('('):rep(1e5):gmatch('%b()') do end",
      "string.gsub(('a'):rep(1e5), 'x*', ('%0'):rep(1e5))",
      "string.find(('a'):rep(1e6), '[' .. ('b'):rep(4000) .. 'a]*c')",
      "string.find(('a'):rep(1e5), '%f[' .. ('b'):rep(4000) .. ']')",
      "local s, p = ('a'):rep(1e6), ('a'):rep(4000) .. 'b' while true do s:find(p, 1, true) end",
      "string.gsub(('a'):rep(1e5), '.', function(c) return string.match(('a'):rep(100), '.-.-b') end)",
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    // Each body starts from freshly set-up hosts, so the budget used by one case does not carry
    // into the next.
    SetUp();
    const auto [model, scenario] = RunInBothHosts(*this, body);
    EXPECT_EQ(model.code, kLuaRuntimeError);
    EXPECT_NE(model.Text().find("the script ran too long"), std::string::npos) << model.Text();
    EXPECT_EQ(scenario.code, kLuaRuntimeError);
    EXPECT_NE(scenario.Text().find("the script ran too long"), std::string::npos) << scenario.Text();
    TearDown();
  }
}

TEST_F(LuaPatternBudgetTest, ACaughtBudgetErrorDoesNotLetTheScriptGoOn) {
  const CountsDecide countsDecide;
  // pcall catches the matcher's error, but every later instruction fails the same way.
  const auto [model, scenario] = RunInBothHosts(*this, R"(
    local ok, message = pcall(string.find, ('a'):rep(1000), '.-.-.-b')
    FREE = 5
    while true do pcall(string.gsub, 'abc', '%w', 'x') end)");
  EXPECT_NE(model.Text().find("ran too long"), std::string::npos) << model.Text();
  EXPECT_NE(scenario.Text().find("ran too long"), std::string::npos) << scenario.Text();
  // FREE stays 0 because the assignment after the caught error never takes effect.
  EXPECT_EQ(Variable("FREE").value, 0.0f);
}

TEST_F(LuaPatternBudgetTest, EverydayPatternWorkFitsTheBudgetEasily) {
  // A frame that scans and rewrites a few kilobytes of text many times over, with the method syntax
  // and the library table alike, ends without error; the pattern errors a script catches stay its own.
  const auto [model, scenario] = RunInBothHosts(*this, R"lua(
    local text = ('name = value; other = 12; '):rep(100)
    local n = 0
    for i = 1, 20 do
      for k, v in text:gmatch('(%w+)%s*=%s*(%w+)') do n = n + 1 end
      local s, count = string.gsub(text, '%s+', ' ')
      n = n + count + (text:find('12;', 1, true) or 0) + #(text:match('^%a+') or '')
    end
    local ok, message = pcall(string.find, 'abc', '[a')
    FREE = n
    if not ok and message == "malformed pattern (missing ']')" then SPEED = 1 end
    if getmetatable('').__index.find == string.find and string.gfind == string.gmatch then LOW = 3 end)lua");
  EXPECT_EQ(model.code, 0) << model.Text();
  EXPECT_EQ(scenario.code, 0) << scenario.Text();
  // Each of the 20 rounds adds 200 gmatch pairs (2 per repeat), 600 collapsed space runs (6 per
  // repeat), the plain find of '12;' at byte 23, and 4 for the leading 'name'. That is 20 × 827 =
  // 16540.
  EXPECT_EQ(Variable("FREE").value, 20.0f * (200 + 600 + 23 + 4));
  // SPEED is set only if the caught error carries exactly the stock message.
  EXPECT_EQ(Variable("SPEED").value, 1.0f);
  // LOW is set only if the method syntax and the library table reach the same find, and gfind is
  // gmatch.
  EXPECT_EQ(Variable("LOW").value, 3.0f);
}

}  // namespace

namespace {

// matched holds the offset where the match ended, or -1 when the match failed or was never
// reached.
struct DeepMatchJob {
  std::string subject;
  std::string pattern;
  std::ptrdiff_t matched = -1;
};

// This runs under lua_cpcall, so an error raised while compiling or matching unwinds into the
// returned status instead of out of the test. The job arrives as light userdata at index 1.
// Compiling, creating the match and starting the attempt must come before MatchPatternAt.
int ProtectedDeepMatch(lua_State* state) {
  auto& job = *static_cast<DeepMatchJob*>(lua_touserdata(state, 1));
  PatternProgram program;
  CompilePattern(state, job.pattern.c_str(), job.pattern.size(), program);
  PatternMatch match = NewPatternMatch(state, job.subject.data(), job.subject.size(), program);
  StartPatternAttempt(match);
  const char* end = MatchPatternAt(match, job.subject.data());
  job.matched = end == nullptr ? -1 : end - job.subject.data();
  return 0;
}

// Patterns beyond the length the string functions take still cannot nest the matcher deeper than its
// bound: past it the match fails with an error, not with a blown stack.
TEST(PatternMatcher, NestingIsBounded) {
  // The state is not prepared as a script state; it only supplies what the matcher needs to raise
  // errors.
  lua_State* state = NewLuaState();
  ASSERT_NE(state, nullptr);
  struct Case {
    int items;
    const char* message;
  };
  // The two cases lie 10 items below and 10 items above kPatternMaxDepth. Each case uses one 'a?'
  // per subject byte, so below the bound the match ends at the subject's end; for 5 items,
  // "a?a?a?a?a?" on "aaaaa" ends at offset 5.
  for (const Case& c : {Case{kPatternMaxDepth - 10, nullptr}, Case{kPatternMaxDepth + 10, "pattern too complex"}}) {
    SCOPED_TRACE(c.items);
    DeepMatchJob job;
    job.subject.assign(c.items, 'a');
    for (int i = 0; i < c.items; ++i) job.pattern += "a?";
    const int status = lua_cpcall(state, ProtectedDeepMatch, &job);
    if (c.message == nullptr) {
      EXPECT_EQ(status, 0) << lua_tostring(state, -1);
      EXPECT_EQ(job.matched, c.items);
    } else {
      ASSERT_NE(status, 0);
      EXPECT_STREQ(lua_tostring(state, -1), c.message);
    }
    // This clears the error message or leftovers, so the next case starts on an empty stack.
    lua_settop(state, 0);
  }
  CloseLuaState(state);
}

}  // namespace
