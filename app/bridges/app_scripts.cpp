#include "app/bridges/app_scripts.h"

#include <string>

#include "app/draw/frame_drawing.h"
#include "app/shell/shell_paths.h"
#include "model/model_reader.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_scene_entries.h"
#include "script/lua/lua_script_shell.h"

void InstallScriptHosts(ScriptShell& shell) {
  SetLuaScriptShell(&shell);
  InstallModelLuaHooks(&g_ModelName);
}

bool StartScenarioFile(const std::filesystem::path& file) {
  if (LoadSystemScriptFile(file) != 0) return false;
  StartScenario();
  return true;
}

void ResetScripts() {
  if (g_ModelLua != nullptr) RecreateModelLua(g_ModelName);
  CallSceneEntry("OnReset");
}

bool ScenarioRunning() { return g_SystemLua != nullptr; }

void CallScenarioEntry(std::string_view entry) {
  const std::string name(entry);
  CallSystemLua(name.c_str());
}

void RunModelLuaFrame() {
  if (g_ModelScriptKind == kModelScriptKindLua && g_ModelLua != nullptr) CallModelLua(g_ModelLua, "OnFrame");
}

void SetUpScriptDrawHooks(FrameDrawingHooks& hooks) {
  hooks.scenarioLoaded = ScenarioRunning;
  hooks.callScenario = CallScenarioEntry;
  hooks.runModelScript = RunModelLuaFrame;
}

void CloseScriptHosts() {
  CloseModelLua(g_ModelLua);
  g_ModelLua = nullptr;
  CloseSystemLua();
  SetModelLuaHooks({});
  SetLuaScriptShell(nullptr);
}
