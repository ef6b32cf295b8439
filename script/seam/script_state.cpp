/*
 * Defines g_Script. The constructor points it at the inert services and an empty model name. Reset
 * closes both Lua states and clears every field. ReleaseServices restores only the services and
 * the name.
 */
#include "script/seam/script_state.h"

#include "script/lua/lua_state.h"
#include "script/seam/inert_script_services.h"

namespace {

// The name is a static that is never destroyed, so modelChunkName always refers to a string that
// outlives it.
const std::string& NoModelName() {
  static const std::string name;
  return name;
}

}  // namespace

ScriptState g_Script;

ScriptState::ScriptState() : services(InertScriptServices()), modelChunkName(NoModelName()) {}

void ScriptState::Reset() {
  // The model's state goes first, as a model build closes it before anything else is touched.
  CloseLuaState(modelLua);
  modelLua = nullptr;
  CloseLuaState(systemLua);
  systemLua = nullptr;
  ReleaseServices();
  scriptError.Clear();
  scriptErrorPos = 0;
  scriptTextLines.ClearAll();
  modelBuilds = 0;
  systemScriptText.clear();
  systemError.Clear();
  systemTextLines.ClearAll();
  luaPen = LinePen{};
  scriptPen = LinePen{};
  modelLuaLastMouse = {};
  systemLuaLastMouse = {};
  frameOutput = {};
}

void ScriptState::ReleaseServices() {
  services = InertScriptServices();
  modelChunkName = NoModelName();
}
