// The scenario-only built-ins as Lua functions, in their registration order (_RESET ... _SAVE, without
// `out`, which the scenario host adds itself). Each reads its arguments by position (a name with
// lua_tostring, anything else as a number, 0 when missing or of the wrong type), never raises a Lua
// error and lets no C++ exception out.
#pragma once

#include <span>

#include "script/lua/lua_state.h"

std::span<const LuaGlobalFunction> ScenarioOnlyLuaBuiltins();
