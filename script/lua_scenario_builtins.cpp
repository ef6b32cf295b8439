#include "script/lua_scenario_builtins.h"

// The scenario built-ins arrive with their own table; until then the scenario has only the shared ones.
std::span<const LuaGlobalFunction> ScenarioOnlyLuaBuiltins() { return {}; }
