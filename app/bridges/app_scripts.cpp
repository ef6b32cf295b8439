#include "app/bridges/app_scripts.h"

#include <string>

#include "app/shell/shell_paths.h"
#include "model/model_reader.h"
#include "script/block/script_block_interpreter.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_scene_entries.h"
#include "script/lua/lua_script_shell.h"
#include "script/seam/script_text_lines.h"

void InstallScriptHosts(ScriptShell& shell) {
  SetLuaScriptShell(&shell);
  InstallModelLuaHooks(&g_ShellPaths.modelName);
}

bool StartScenarioFile(const std::filesystem::path& file) {
  if (LoadSystemScriptFile(file) != 0) return false;
  StartScenario();
  return true;
}

void ResetScripts() {
  if (g_ModelLua != nullptr) RecreateModelLua(g_ShellPaths.modelName);
  CallSceneEntry("OnReset");
}

bool ScenarioRunning() { return g_SystemLua != nullptr; }

void CallScenarioEntry(std::string_view entry) {
  const std::string name(entry);
  CallSystemLua(name.c_str());
}

void RunModelLuaFrame() {
  if (g_ModelTables.scriptKind == kModelScriptKindLua && g_ModelLua != nullptr) CallModelLua(g_ModelLua, "OnFrame");
}

void SceneScripts::Reset(bool pressed) {
  if (pressed) ResetScripts();
}

bool SceneScripts::ScenarioLoaded() { return ScenarioRunning(); }

void SceneScripts::CallScenario(std::string_view entry) { CallScenarioEntry(entry); }

void SceneScripts::ClearModelTextLines() { g_ScriptTextLines.ClearAll(); }

void SceneScripts::RunModelScript() {
  if (g_ModelTables.scriptKind == kModelScriptKindLua) {
    RunModelLuaFrame();
  } else if (!g_ModelTables.scriptText.empty()) {
    ::RunModelScript(shell_);
  }
}

void CloseScriptHosts() {
  CloseModelLua(g_ModelLua);
  g_ModelLua = nullptr;
  CloseSystemLua();
  SetModelLuaHooks({});
  SetLuaScriptShell(nullptr);
}
