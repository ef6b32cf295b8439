/*
 * Builds the model's Lua state from source and keeps `g_Script.modelLua` in step with the model.
 * CreateModelLua clears the error, makes a state, registers the model built-ins and runs the top
 * level. Any failure closes the state and yields null. Recreation and the model host's close and
 * create all go through these functions.
 */
#include "script/lua/lua_model_host.h"

#include <lua.hpp>

#include "model/model_tables.h"
#include "script/builtins/line_pen.h"
#include "script/lua/lua_builtins.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_error.h"
#include "script/seam/script_state.h"

lua_State* CreateModelLua(std::string_view source, const std::string& chunkName) {
  LuaHostError& error = g_Script.scriptError;
  error.Clear();
  lua_State* state = NewLuaState();
  if (state == nullptr) {
    SetLuaLoadError(error, "not enough memory");
    return nullptr;
  }
  g_Script.luaPen.Reset();
  // Built-ins are registered before the top level runs, since that code may already call them;
  // either step failing leaves the message in error.
  if (!PrepareLuaState(state, ModelLuaBuiltins(), error) ||
      !RunLuaSource(state, source, chunkName.c_str(), error)) {
    CloseLuaState(state);
    return nullptr;
  }
  return state;
}

void CloseModelLua(lua_State* state) { CloseLuaState(state); }

int CallModelLua(lua_State*& state, const char* name) {
  if (state != nullptr) CallLuaEntry(state, name, g_Script.scriptError);
  // Only a non-null state is called; the outcome is read from the script error, never from the
  // result.
  return 0;
}

void RecreateModelLua(const std::string& chunkName) {
  CloseModelLua(g_Script.modelLua);
  g_Script.modelLua = nullptr;
  if (g_ModelTables.scriptKind == kModelScriptKindLua && !g_ModelTables.scriptText.empty())
    g_Script.modelLua = CreateModelLua(g_ModelTables.scriptText, chunkName);
}

void ScriptModelLuaHost::Close() {
  // Counted even when no state is open, since CloseModelLua accepts null.
  ++g_Script.modelBuilds;
  CloseModelLua(g_Script.modelLua);
  g_Script.modelLua = nullptr;
}

bool ScriptModelLuaHost::Create(const std::string& source) {
  g_Script.modelLua = CreateModelLua(source, g_Script.modelChunkName.get());
  return g_Script.modelLua != nullptr;
}
