#include "script/lua/lua_variables.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <limits>

#include "model/model_variables.h"

namespace {

void PushName(lua_State* state, const ModelVariable& variable) {
  lua_pushlstring(state, variable.name.data(), std::strlen(variable.name.data()));
}

// The script's number as the variable's 32-bit value: beyond the float range it becomes an infinity (as
// the hardware rounds), which the clamp then brings back to the range.
float ToStoredValue(lua_Number number) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  if (number > kFloatMax) return std::numeric_limits<float>::infinity();
  if (number < -kFloatMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(number);  // NaN stays NaN
}

int ProtectedPush(lua_State* state) {
  PushVariablesRaw(state);
  return 0;
}

// Pulls from the variable in *next on, counting up, so that a failure leaves the rest untouched.
int ProtectedPull(lua_State* state) {
  int& next = *static_cast<int*>(lua_touserdata(state, 1));
  for (; next < g_ModelTables.variableCount; ++next) {
    ModelVariable& variable = g_ModelTables.variables[next];
    PushName(state, variable);
    lua_rawget(state, LUA_GLOBALSINDEX);
    const lua_Number number = lua_tonumber(state, -1);  // 0 for anything that is no number
    lua_pop(state, 1);
    // Compared before rounding and clamping: an out-of-range write counts as a change.
    if (!(number == static_cast<lua_Number>(variable.value))) variable.changed = 1;
    variable.value = ClampToRange(variable, ToStoredValue(number));
  }
  return 0;
}

}  // namespace

void PushVariablesRaw(lua_State* state) {
  for (int i = 0; i < g_ModelTables.variableCount; ++i) {
    const ModelVariable& variable = g_ModelTables.variables[i];
    PushName(state, variable);
    lua_pushnumber(state, variable.value);
    lua_rawset(state, LUA_GLOBALSINDEX);
  }
}

bool PushVariables(lua_State* state) {
  const int status = lua_cpcall(state, ProtectedPush, nullptr);
  if (status != 0) lua_pop(state, 1);
  return status == 0;
}

bool PullVariables(lua_State* state) {
  int next = 0;
  const int status = lua_cpcall(state, ProtectedPull, &next);
  if (status != 0) lua_pop(state, 1);
  return status == 0;
}
