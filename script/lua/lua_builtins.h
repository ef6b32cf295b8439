// The global functions each Lua host registers, in the order it registers them: the model host's 99
// (its own `out`, then the built-ins that both engines share) and the scenario host's 152 (the scenario's
// own, with its `out` after _GETCHILD, then the shared ones).
#pragma once

#include <span>

#include "script/lua/lua_state.h"

std::span<const LuaGlobalFunction> ModelLuaBuiltins();
std::span<const LuaGlobalFunction> ScenarioLuaBuiltins();

// The wrapper of every scenario-only built-in: when the built-in changed the model variables (a model
// reset or a rebuild), the running script's globals get the new values at once, so the read-back after
// the call does not undo the change with the values handed over before it.
int LuaVariableGuard(lua_State* state);
