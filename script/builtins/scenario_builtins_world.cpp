// Scenario built-ins on the world and the application: wind, regulation flags, pause and play, key locks,
// the system keys and ticks, and the compass target.
#include "model/compass_target.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/wind.h"
#include "physics/world.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/scenario_builtins_functions.h"
#include "script/seam/script_services.h"

namespace {
// The regulation flag a name's first character (upper case only) chooses, or null.
std::uint8_t* RegulationFlag(std::optional<std::string_view> name) {
  if (!name || name->empty()) return nullptr;
  switch ((*name)[0]) {
    case 'G': return &g_Regulation.gravity;
    case 'A': return &g_Regulation.air;
    case 'T': return &g_Regulation.wheelTorque;
    case 'J': return &g_Regulation.jet;
    case 'U': return &g_Regulation.unbreakable;
    case 'S': return &g_Regulation.script;
    case 'C': return &g_Regulation.ccd;
    default: return nullptr;
  }
}

// System key k's state from the application's input sample; 0 for k outside 0 to 3 or without services.
template <auto Member>
void SystemKey(ScenarioCall& call) {
  const int k = call.Index(0);
  if (!call.services || k < 0 || k >= kScriptSystemKeyCount) {
    call.Return(0);
    return;
  }
  call.Return((call.services->Input().*Member)[static_cast<std::size_t>(k)] ? 1 : 0);
}
}  // namespace

void ScenarioSetWind(ScenarioCall& call) { g_Wind = Vector3(call.Float(0), call.Float(1), call.Float(2)); }

void ScenarioGetWind(ScenarioCall& call) {
  call.Return(g_Wind.x);
  call.Return(g_Wind.y);
  call.Return(g_Wind.z);
}

void ScenarioSetReg(ScenarioCall& call) {
  std::uint8_t* flag = RegulationFlag(call.Text(0));
  if (!flag) return;
  const std::uint8_t value = call.Number(1) != 0.0 ? 1 : 0;  // a NaN is not 0
  if (*flag == value) return;
  *flag = value;
  if (!call.services) return;
  call.services->UpdateRegulationMenu();
  call.work = kBuiltinStepsPerMenuRefresh;
}

void ScenarioPause(ScenarioCall&) {
  g_World.paused = 1;
  // A paused world makes no passage through a ring.
  for (int i = 0; i < g_World.chipCount; ++i)
    if (Chip* chip = g_World.chips[i]) chip->previousPosition = chip->position;
  for (int i = 0; i < g_World.objectCount; ++i)
    if (Chip* object = g_World.objects[i]) object->previousPosition = object->position;
}

void ScenarioPlay(ScenarioCall&) { g_World.paused = 0; }

void ScenarioKeyLock(ScenarioCall& call) {
  const int k = call.Index(0);
  const int lock = call.Index(1);
  if (k >= kMaxKeys) return;
  for (int i = 0; i < kMaxKeys; ++i)
    if (k < 0 || i == k) g_ModelTables.keys[static_cast<std::size_t>(i)].locked = lock;
}

void ScenarioSKey(ScenarioCall& call) { SystemKey<&ScriptInput::systemKeyHeld>(call); }
void ScenarioSKeyDown(ScenarioCall& call) { SystemKey<&ScriptInput::systemKeyPressed>(call); }
void ScenarioSKeyUp(ScenarioCall& call) { SystemKey<&ScriptInput::systemKeyReleased>(call); }

void ScenarioSTicks(ScenarioCall& call) { call.Return(g_ModelTables.systemTicks); }

void ScenarioCompass(ScenarioCall& call) { g_CompassTarget = Vector3(call.Float(0), call.Float(1), call.Float(2)); }
