// The model variables as Lua globals: handed to a script as numbers before every call and taken back
// after it. Both Lua hosts see the same variables this way.
#pragma once

struct lua_State;

// Sets the global of every variable's name to its value (raw, so a metatable on the globals cannot
// intercept it). Raises Lua errors (memory): call it in protected mode.
void PushVariablesRaw(lua_State* state);

// PushVariablesRaw in protected mode; false when the state ran out of memory.
bool PushVariables(lua_State* state);

// Reads every variable's global back as a number (anything else reads as 0), marks it changed when the
// number differs from the stored value, stores it and clamps it to its range. When the state runs out
// of memory midway, the variables not yet read keep their values. Returns false then.
bool PullVariables(lua_State* state);
