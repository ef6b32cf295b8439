// The model's Lua host: one Lua state for a model's LUA block, with the model host's built-ins, made
// afresh at every build, placement, reset and scene start, and called at its entry functions.
#pragma once

#include <string>
#include <string_view>

#include "model/model_lua_host.h"

struct lua_State;

// Makes a state for the source and runs its top level once. The chunk name is the model's file name
// (with its extension, without its folder); Lua quotes it in its messages. Clears the model scripts'
// error first; on failure leaves code -1 and the message, and returns null.
lua_State* CreateModelLua(std::string_view source, const std::string& chunkName);

// Closes a state (null is allowed); the caller clears its pointer.
void CloseModelLua(lua_State* state);

// Calls one entry ("OnInit", "OnReset", "OnFrame"); the outcome is in the model scripts' error. A call
// given up on past its time bound sets state to null (its script thread closes it). Returns 0.
int CallModelLua(lua_State*& state, const char* name);

// The step that placement, reset and scene start share: g_Script.modelLua is closed, then made anew when
// the model's script is a non-empty LUA block.
void RecreateModelLua(const std::string& chunkName);

// The model reader's way to g_Script.modelLua: a build closes it (and counts itself in
// g_Script.modelBuilds), and a LUA block makes it anew under g_Script.modelChunkName.
class ScriptModelLuaHost final : public ModelLuaHost {
 public:
  void Close() override;
  bool Create(const std::string& source) override;
};
