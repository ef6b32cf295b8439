#include "script/lua/lua_builtins.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "model/model_variables.h"
#include "script/builtins/builtin_context.h"
#include "script/builtins/line_pen.h"
#include "script/lua/lua_out.h"
#include "script/lua/lua_scenario_builtins.h"
#include "script/lua/lua_state.h"
#include "script/lua/lua_variables.h"
#include "script/builtins/shared_builtins.h"
#include "script/seam/script_state.h"
#include "script/seam/script_threads.h"

namespace {

// What a scenario built-in may change of the model variables: their values, or the whole table when it
// rebuilds the model.
struct VariableFingerprint {
  unsigned builds = 0;
  int count = 0;
  std::array<float, kMaxVariables> values{};

  static VariableFingerprint Take() {
    VariableFingerprint print;
    print.builds = g_Script.modelBuilds;
    print.count = g_ModelTables.variableCount;
    for (int i = 0; i < g_ModelTables.variableCount; ++i) print.values[i] = g_ModelTables.variables[i].value;
    return print;
  }
  bool operator==(const VariableFingerprint& other) const {
    return builds == other.builds && count == other.count &&
           std::memcmp(values.data(), other.values.data(), sizeof(float) * static_cast<std::size_t>(count)) == 0;
  }
};

}  // namespace

// Calls the scenario built-in in the first upvalue. When it changed the model variables (a model reset
// by _SET "OPTION", a rebuild by _RELOAD), the script's globals are set to the new values at once, so
// that the read-back after the script's call keeps the change instead of undoing it with the values
// handed over before it.
// The same holds when the built-in's work spent the budget: its error is raised after the globals are set.
int LuaVariableGuard(lua_State* state) {
  if (!EnterProgram()) return LuaGivenUpError(state);
  const VariableFingerprint before = VariableFingerprint::Take();
  LeaveProgram();
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
  const int results = lua_gettop(state);
  if (!EnterProgram()) return LuaGivenUpError(state);
  if (!(VariableFingerprint::Take() == before) && !PushVariables(state) && status == 0) status = LUA_ERRMEM;
  LeaveProgram();
  if (status == LUA_ERRMEM) lua_newuserdata(state, kLuaMemoryLimit + 1);  // raised again as Lua's memory error
  if (status != 0) lua_error(state);
  return results;
}

namespace {

// A shared built-in as one host registers it.
struct LuaBuiltinBinding {
  std::string name;  // NUL-terminated copy of the table's name
  const SharedBuiltin* builtin;
  const BuiltinDialect* dialect;
  ScriptMouseMemory* lastMouse;
};

// Most arguments a shared built-in reads.
constexpr int kMaxBuiltinArguments = 8;

// The Lua adapter of every shared built-in: its arguments as numbers (a missing one, or one that is no
// number and no numeric string, as 0), one number back. No C++ exception leaves it, and no Lua error but
// the budget's, at its entry and for the call's work after it.
int LuaSharedBuiltin(lua_State* state) {
  const auto& binding = *static_cast<const LuaBuiltinBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
  ChargeLuaBuiltin(state, binding.builtin->work);  // the only Lua errors: raised before anything here is made
  std::array<double, kMaxBuiltinArguments> values{};
  const int count = std::clamp(std::min(lua_gettop(state), binding.builtin->argumentCount), 0, kMaxBuiltinArguments);
  for (int i = 0; i < count; ++i) values[i] = lua_tonumber(state, i + 1);
  if (!EnterProgram()) return LuaGivenUpError(state);
  double result = 0.0;
  std::int64_t work = 0;
  try {
    const BuiltinContext context{g_Script.services.get(), g_Script.luaPen, *binding.dialect, binding.lastMouse, &work};
    result = binding.builtin->function(context, BuiltinArgs(std::span<const double>(values.data(), count)));
  } catch (...) {
    result = 0.0;  // a built-in raises no script error
  }
  LeaveProgram();
  ChargeLuaSteps(state, work);  // past the budget: the budget's error, the call's work done
  lua_pushnumber(state, result);
  return 1;
}

// The shared built-ins as one host registers them, in the table's order.
std::vector<LuaBuiltinBinding> MakeBindings(const BuiltinDialect& dialect, ScriptMouseMemory* lastMouse) {
  std::vector<LuaBuiltinBinding> bindings;
  for (const SharedBuiltin& builtin : SharedBuiltins()) {
    bindings.push_back({std::string(builtin.name), &builtin, &dialect, lastMouse});
  }
  return bindings;
}

void AddShared(std::vector<LuaGlobalFunction>& list, const std::vector<LuaBuiltinBinding>& bindings) {
  for (const LuaBuiltinBinding& binding : bindings) list.push_back({binding.name.c_str(), LuaSharedBuiltin, &binding});
}

std::vector<LuaGlobalFunction> MakeModelList() {
  static const std::vector<LuaBuiltinBinding> bindings = MakeBindings(kModelLuaDialect, &g_Script.modelLuaLastMouse);
  std::vector<LuaGlobalFunction> list{{"out", LuaModelOut}};
  AddShared(list, bindings);
  return list;
}

std::vector<LuaGlobalFunction> MakeScenarioList() {
  std::vector<LuaGlobalFunction> list;
  bool outAdded = false;
  for (LuaGlobalFunction function : ScenarioOnlyLuaBuiltins()) {
    function.wrapper = LuaVariableGuard;
    list.push_back(function);
    if (std::strcmp(function.name, "_GETCHILD") == 0) {
      list.push_back({"out", LuaScenarioOut});
      outAdded = true;
    }
  }
  if (!outAdded) list.push_back({"out", LuaScenarioOut});
  static const std::vector<LuaBuiltinBinding> bindings = MakeBindings(kScenarioLuaDialect, &g_Script.systemLuaLastMouse);
  AddShared(list, bindings);
  return list;
}

}  // namespace

std::span<const LuaGlobalFunction> ModelLuaBuiltins() {
  static const std::vector<LuaGlobalFunction> list = MakeModelList();
  return list;
}

std::span<const LuaGlobalFunction> ScenarioLuaBuiltins() {
  static const std::vector<LuaGlobalFunction> list = MakeScenarioList();
  return list;
}
