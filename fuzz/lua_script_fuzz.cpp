// Fuzz harness of the two Lua hosts: a script text of any bytes is made the model's LUA block and then
// the scenario, and each entry is called. The hosts must end every run (instruction and memory bounds)
// and never let Lua panic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/model_reader.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_scene_entries.h"
#include "script/seam/script_state.h"

namespace {

constexpr std::string_view kModel = R"(Val {
  SPEED(default=0, min=-10, max=10)
  FREE()
}
Key {
  0:SPEED(step=1)
}
Body {
  Core() {
    N:Chip(angle=SPEED) {
    }
  }
}
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxScenarioBytes) return 0;
  static const std::string modelName = "fuzz.txt";
  static const bool ready = [] {
    g_Script.modelChunkName = modelName;
    ScriptModelLuaHost lua;
    return LoadModelText(kModel, false, lua) == kModelOk;
  }();
  if (!ready) std::abort();
  const std::string text(reinterpret_cast<const char*>(data), size);

  g_ModelTables.scriptKind = kModelScriptKindLua;
  g_ModelTables.scriptText = text;
  RecreateModelLua(modelName);
  g_Script.systemScriptText = text;
  StartScenario();
  CallSceneEntry("OnInit");
  for (int frame = 0; frame < 2; ++frame) {
    CallSystemLua("OnMode");
    CallSystemLua("OnFrame");
    CallModelLua(g_Script.modelLua, "OnFrame");
  }
  CallSceneEntry("OnReset");
  CloseModelLua(g_Script.modelLua);
  g_Script.modelLua = nullptr;
  CloseSystemLua();
  return 0;
}
