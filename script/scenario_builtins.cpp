// The scenario built-in table, in the order a host registers it.
#include "script/scenario_builtins.h"

#include "script/scenario_builtins_functions.h"

namespace {
// Each entry's position is the index FindScenarioBuiltin returns, so inserting or moving an entry
// changes the index of every entry after it.
constexpr ScenarioBuiltin kScenarioBuiltins[] = {
    {"_RESET", ScenarioReset},
    {"_GET", ScenarioGet},
    {"_SET", ScenarioSet},
    {"_GETCHILD", ScenarioGetChild},
    {"_GETHIT", ScenarioGetHit},
    {"_ENERVATE", ScenarioEnervate},
    {"_WARP", ScenarioWarp},
    {"_ROTATE", ScenarioRotate},
    {"_DIRECT", ScenarioDirect},
    {"_FORCE", ScenarioForce},
    {"_TORQUE", ScenarioTorque},
    {"_ADDCHIP", ScenarioAddChip},
    {"_ADDBALL", ScenarioAddBall},
    {"_SETOBJFIX", ScenarioSetObjFix},
    {"_SETOBJCOLOR", ScenarioSetObjColor},
    {"_GETHITOBJ", ScenarioGetHitObj},
    {"_ENERVATEOBJ", ScenarioEnervateObj},
    {"_WARPOBJ", ScenarioWarpObj},
    {"_ROTATEOBJ", ScenarioRotateObj},
    {"_DIRECTOBJ", ScenarioDirectObj},
    {"_FORCEOBJ", ScenarioForceObj},
    {"_TORQUEOBJ", ScenarioTorqueObj},
};
}  // namespace

std::span<const ScenarioBuiltin> ScenarioBuiltins() { return kScenarioBuiltins; }

// Searches the table in order and returns the index of the first name that matches exactly (case
// included), or -1 when none does. For example, "_WARP" gives 6 and "_warp" gives -1.
int FindScenarioBuiltin(std::string_view name) {
  const auto table = ScenarioBuiltins();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int>(i);
  return -1;
}
