#include "script/lua/lua_model_host.h"

#include <lua.hpp>

#include "model/model_reader.h"
#include "script/builtins/line_pen.h"
#include "script/lua/lua_builtins.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_error.h"

lua_State* g_ModelLua = nullptr;

namespace {

const std::string* g_HookChunkName = nullptr;
unsigned g_ModelBuilds = 0;

void CloseHook() {
  ++g_ModelBuilds;
  CloseModelLua(g_ModelLua);
  g_ModelLua = nullptr;
}

bool CreateHook(const std::string& source) {
  static const std::string kNoName;
  g_ModelLua = CreateModelLua(source, g_HookChunkName != nullptr ? *g_HookChunkName : kNoName);
  return g_ModelLua != nullptr;
}

}  // namespace

lua_State* CreateModelLua(std::string_view source, const std::string& chunkName) {
  LuaHostError& error = g_ScriptError;
  error.Clear();
  lua_State* state = NewLuaState();
  if (state == nullptr) {
    SetLuaLoadError(error, "not enough memory");
    return nullptr;
  }
  g_LuaPen.Reset();
  if (!PrepareLuaState(state, ModelLuaBuiltins(), error) ||
      !RunLuaSource(state, source, chunkName.c_str(), error)) {
    CloseLuaState(state);
    return nullptr;
  }
  return state;
}

void CloseModelLua(lua_State* state) { CloseLuaState(state); }

int CallModelLua(lua_State* state, const char* name) {
  if (state != nullptr) CallLuaEntry(state, name, g_ScriptError);
  return 0;
}

void RecreateModelLua(const std::string& chunkName) {
  CloseModelLua(g_ModelLua);
  g_ModelLua = nullptr;
  if (g_ModelTables.scriptKind == kModelScriptKindLua && !g_ModelTables.scriptText.empty())
    g_ModelLua = CreateModelLua(g_ModelTables.scriptText, chunkName);
}

void InstallModelLuaHooks(const std::string* chunkName) {
  g_HookChunkName = chunkName;
  SetModelLuaHooks(ModelLuaHooks{CloseHook, CreateHook});
}

unsigned ModelBuildCount() { return g_ModelBuilds; }
