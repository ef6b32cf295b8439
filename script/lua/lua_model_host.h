// The model's Lua host: one Lua state for a model's LUA block, with the model host's built-ins, made
// afresh at every build, placement, reset and scene start, and called at its entry functions.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

// The model's Lua state, or null. One at a time; made by CreateModelLua, ended by CloseModelLua.
extern lua_State* g_ModelLua;

// Makes a state for the source and runs its top level once. The chunk name is the model's file name
// (with its extension, without its folder); Lua quotes it in its messages. Clears the model scripts'
// error first; on failure leaves code -1 and the message, and returns null.
lua_State* CreateModelLua(std::string_view source, const std::string& chunkName);

// Closes a state (null is allowed); the caller clears its pointer.
void CloseModelLua(lua_State* state);

// Calls one entry ("OnInit", "OnReset", "OnFrame"); the outcome is in the model scripts' error.
// Returns 0.
int CallModelLua(lua_State* state, const char* name);

// The step that placement, reset and scene start share: g_ModelLua is closed, then made anew when the
// model's script is a non-empty LUA block.
void RecreateModelLua(const std::string& chunkName);

// Lets the model reader close and create g_ModelLua while it builds; the chunk name is read at each
// creation (the shell's current model name, which lives as long as the program).
void InstallModelLuaHooks(const std::string* chunkName);

// How many times a model build has started since the program did (the reader closes the model's
// state first thing); the scenario built-ins' guard compares it across a call.
unsigned ModelBuildCount();
