/*
 * Forwards one entry call to the scenario's Lua state, then to the model's when its script is Lua.
 */
#include "script/lua/lua_scene_entries.h"

#include "model/model_reader.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_state.h"

void CallSceneEntry(const char* name) {
  // The result is not checked, so the model's entry runs even when the scenario has no state.
  CallSystemLua(name);
  if (g_ModelTables.scriptKind == kModelScriptKindLua && g_Script.modelLua != nullptr) CallModelLua(g_Script.modelLua, name);
}
