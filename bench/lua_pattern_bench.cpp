// The scripts' pattern functions: everyday find, match, gmatch and gsub work on our matcher against the
// same work on Lua's stock functions (both in a sandboxed state, under the same instruction hook), and
// the hostile patterns, each timed until the budget stops it.
//   build/bench/lua_pattern_bench
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

#include "script/lua/lua_state.h"

namespace {

constexpr char kEverydayWork[] = R"(
local text = ('name = value; other = 12; '):rep(20)
local lines = {'  key = value', 'x=1', '# comment', 'speed = 12.5', '', 'a long line of words without any sign'}
function Work()
  local n = 0
  for i = 1, 20 do
    for k, v in text:gmatch('(%w+)%s*=%s*(%w+)') do n = n + 1 end
    n = n + select(2, text:gsub('%s+', ' '))
    for _, line in ipairs(lines) do
      local k, v = line:match('^%s*(%w+)%s*=%s*(.-)%s*$')
      if line:find('#', 1, true) then n = n + 1 end
      if line:find('^%s*$') then n = n + 1 end
      n = n + #line:gsub('%a+', string.upper)
    end
    n = n + (text:find('12;') or 0) + (text:find('[;,]%s*$') or 0)
    n = n + #(tostring(i):gsub('%d', {['1'] = 'one'}))
  end
  return n
end
)";

// A sandboxed state with the everyday work defined; with stock true the library's own pattern
// functions are put back in place of ours.
lua_State* WorkState(bool stock) {
  lua_State* state = NewLuaState();
  LuaHostError error;
  if (!PrepareLuaState(state, {}, error)) return nullptr;
  if (stock) {
    lua_pushcfunction(state, luaopen_string);
    lua_pushstring(state, LUA_STRLIBNAME);
    if (lua_pcall(state, 1, 0, 0) != 0) return nullptr;
  }
  if (!RunLuaSource(state, kEverydayWork, "work", error)) return nullptr;
  return state;
}

void EverydayWork(benchmark::State& bench, bool stock) {
  lua_State* state = WorkState(stock);
  if (state == nullptr) {
    bench.SkipWithError("the work did not load");
    return;
  }
  LuaHostError error;
  for (auto _ : bench) {
    if (!RunLuaSource(state, "Work()", "call", error)) {
      bench.SkipWithError("the work failed");
      break;
    }
  }
  CloseLuaState(state);
}
BENCHMARK_CAPTURE(EverydayWork, stock, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EverydayWork, ours, false)->Unit(benchmark::kMicrosecond);

// One run of the source to the budget's error.
void Hostile(benchmark::State& bench, const char* source) {
  lua_State* state = WorkState(false);
  LuaHostError error;
  for (auto _ : bench) {
    if (state == nullptr || RunLuaSource(state, source, "hostile", error) ||
        std::string(error.Text()).find("ran too long") == std::string::npos) {
      bench.SkipWithError("no budget error");
      break;
    }
  }
  CloseLuaState(state);
}
BENCHMARK_CAPTURE(Hostile, empty_loop_for_comparison, "while true do end");
BENCHMARK_CAPTURE(Hostile, lazy_dots, "string.find(('a'):rep(1000), '.-.-.-b')");
BENCHMARK_CAPTURE(Hostile, optional_items, "string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28))");
BENCHMARK_CAPTURE(Hostile, gsub_megabyte, "local s = ('a'):rep(1e6) s:gsub('a*a*a*a*a*b', '')");
BENCHMARK_CAPTURE(Hostile, gmatch_loop, "local s = ('a'):rep(1e5) for w in s:gmatch('a*b') do end");
BENCHMARK_CAPTURE(Hostile, function_replacement,
                  "string.gsub(('a'):rep(1e5), '.', function(c) return string.match(('a'):rep(100), '.-.-b') end)");
BENCHMARK_CAPTURE(Hostile, back_reference, "string.match(('a'):rep(1e5), '(a*)%1b')");
BENCHMARK_CAPTURE(Hostile, balance, "for m in ('('):rep(1e5):gmatch('%b()') do end");
BENCHMARK_CAPTURE(Hostile, long_replacement, "string.gsub(('a'):rep(1e5), 'x*', ('%0'):rep(1e5))");
BENCHMARK_CAPTURE(Hostile, long_set, "string.find(('a'):rep(1e6), '[' .. ('b'):rep(4000) .. 'a]*c')");
BENCHMARK_CAPTURE(Hostile, long_frontier, "string.find(('a'):rep(1e5), '%f[' .. ('b'):rep(4000) .. ']')");
BENCHMARK_CAPTURE(Hostile, plain_find_loop,
                  "local s, p = ('a'):rep(1e6), ('a'):rep(4000) .. 'b' while true do s:find(p, 1, true) end");
BENCHMARK_CAPTURE(Hostile, frame_search, "local s = ('a'):rep(600) while true do s:find('.-.-b') end");
BENCHMARK_CAPTURE(Hostile, deepest_pattern,
                  "local s, p = ('a'):rep(2000), ('a?'):rep(2048) while true do s:find(p) end");

}  // namespace

BENCHMARK_MAIN();
