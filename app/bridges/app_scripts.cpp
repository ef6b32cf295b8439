/*
 * Connects the application to the model's and the scenario's Lua states, all held in the shared
 * g_Script record. InstallScriptHosts stores the services and the model's chunk name before any
 * model read. The scenario is loaded and started from its file, and a reset remakes the model's
 * state before calling OnReset. SceneScripts forwards the frame update's and the drawing's calls
 * to these functions and to LuaPlacementScripts, and CloseScriptHosts closes both states last.
 */
#include "app/bridges/app_scripts.h"

#include <string>

#include "app/paths/program_paths.h"
#include "model/model_reader.h"
#include "script/block/script_block_interpreter.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_scene_entries.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

void InstallScriptHosts(ScriptServices& services) {
  g_Script.services = services;
  g_Script.modelChunkName = g_ProgramPaths.modelName;
}

bool StartScenarioFile(const std::filesystem::path& file) {
  // A non-zero load result stops here without starting the scenario.
  if (LoadSystemScriptFile(file) != 0) return false;
  StartScenario();
  return true;
}

void ResetScripts() {
  if (g_Script.modelLua != nullptr) RecreateModelLua(g_ProgramPaths.modelName);
  CallSceneEntry("OnReset");
}

bool ScenarioRunning() { return g_Script.systemLua != nullptr; }

void CallScenarioEntry(std::string_view entry) {
  // The entry is copied because a string_view need not end in a null character and CallSystemLua
  // takes a C string.
  const std::string name(entry);
  CallSystemLua(name.c_str());
}

void RunModelLuaFrame() {
  if (g_ModelTables.scriptKind == kModelScriptKindLua && g_Script.modelLua != nullptr) CallModelLua(g_Script.modelLua, "OnFrame");
}

void SceneScripts::Reset() { ResetScripts(); }

void SceneScripts::RestartModelScript() { lua_.RestartModelScript(); }

void SceneScripts::CallSceneEntry(const char* entry) { lua_.CallSceneEntry(entry); }

void SceneScripts::StartFrame() { StartScriptFrameOutput(); }

bool SceneScripts::ScenarioLoaded() { return ScenarioRunning(); }

void SceneScripts::CallScenario(std::string_view entry) { CallScenarioEntry(entry); }

void SceneScripts::ClearModelTextLines() { g_Script.scriptTextLines.ClearAll(); }

void SceneScripts::RunModelScript() {
  if (g_ModelTables.scriptKind == kModelScriptKindLua) {
    RunModelLuaFrame();
  } else if (!g_ModelTables.scriptText.empty()) {
    ::RunModelScript(services_);
  }
}

void CloseScriptHosts() {
  CloseModelLua(g_Script.modelLua);
  g_Script.modelLua = nullptr;
  CloseSystemLua();
  g_Script.ReleaseServices();
}
