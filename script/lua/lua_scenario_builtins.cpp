// The Lua adapter of the scenario built-ins: each is registered as a global C function with its table
// entry as upvalue. Arguments are read by position: a number (or numeric string) as its number, 0
// otherwise; a string (or a number) also as its text. The results go back as numbers; a built-in with
// none returns nothing. No C++ exception leaves the adapter, and no Lua error but the budget's, at its
// entry and for the call's work after it (or, for a call given up on, at its entry).
#include "script/lua/lua_scenario_builtins.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <vector>

#include "script/seam/script_state.h"
#include "script/seam/script_threads.h"
#include "script/lua/lua_state.h"
#include "script/builtins/scenario_builtins.h"

namespace {

// Most arguments a scenario built-in reads (_SETRING).
constexpr int kMaxScenarioArguments = 8;

int LuaScenarioBuiltin(lua_State* state) {
  ChargeLuaBuiltin(state, 0);  // the only Lua error: raised before anything here is made
  const auto& builtin = *static_cast<const ScenarioBuiltin*>(lua_touserdata(state, lua_upvalueindex(1)));
  std::array<ScenarioArg, kMaxScenarioArguments> args{};
  const int count = std::clamp(lua_gettop(state), 0, kMaxScenarioArguments);
  for (int i = 0; i < count; ++i) {
    ScenarioArg& arg = args[static_cast<std::size_t>(i)];
    arg.number = lua_tonumber(state, i + 1);
    const int type = lua_type(state, i + 1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      std::size_t length = 0;
      arg.text = lua_tolstring(state, i + 1, &length);  // stays on the stack until the call returns
      arg.length = length;
    }
  }
  if (!EnterProgram()) return LuaGivenUpError(state);
  ScenarioCall call;
  call.args = std::span<const ScenarioArg>(args.data(), static_cast<std::size_t>(count));
  call.services = &g_Script.services.get();
  call.stepsLeft = LuaStepsLeft(state);
  try {
    builtin.function(call);
  } catch (...) {
    call.resultCount = 0;  // a built-in raises no script error
  }
  LeaveProgram();
  ChargeLuaSteps(state, call.work);  // past the budget: the budget's error, the call's work done
  for (int i = 0; i < call.resultCount; ++i) lua_pushnumber(state, call.results[static_cast<std::size_t>(i)]);
  return call.resultCount;
}

std::vector<LuaGlobalFunction> MakeList() {
  std::vector<LuaGlobalFunction> list;
  for (const ScenarioBuiltin& builtin : ScenarioBuiltins()) list.push_back({builtin.name, LuaScenarioBuiltin, &builtin});
  return list;
}

}  // namespace

std::span<const LuaGlobalFunction> ScenarioOnlyLuaBuiltins() {
  static const std::vector<LuaGlobalFunction> list = MakeList();
  return list;
}
