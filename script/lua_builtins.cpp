#include "script/lua_builtins.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "model/model_variables.h"
#include "script/lua_model_host.h"
#include "script/lua_out.h"
#include "script/lua_scenario_builtins.h"
#include "script/lua_variables.h"

namespace {

// What a scenario built-in may change of the model variables: their values, or the whole table when it
// rebuilds the model.
struct VariableFingerprint {
  unsigned builds = 0;
  int count = 0;
  std::array<float, kMaxVariables> values{};

  static VariableFingerprint Take() {
    VariableFingerprint print;
    print.builds = ModelBuildCount();
    print.count = g_VariableCount;
    for (int i = 0; i < g_VariableCount; ++i) print.values[i] = g_Variables[i].value;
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
int LuaVariableGuard(lua_State* state) {
  const VariableFingerprint before = VariableFingerprint::Take();
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  if (!(VariableFingerprint::Take() == before)) {
    const int results = lua_gettop(state);
    PushVariablesRaw(state);
    return results;
  }
  return lua_gettop(state);
}

namespace {

std::vector<LuaGlobalFunction> MakeModelList() {
  std::vector<LuaGlobalFunction> list{{"out", LuaModelOut}};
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
