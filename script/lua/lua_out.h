// `out` of the two Lua hosts: writes one of the host's 25 message lines from the values it is given.
#pragma once

struct lua_State;

// out (line, values...) on the model scripts' lines and on the scenario's lines.
int LuaModelOut(lua_State* state);
int LuaScenarioOut(lua_State* state);
