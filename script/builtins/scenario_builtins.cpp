// The scenario built-in table, in the order a host registers it.
#include "script/builtins/scenario_builtins.h"

#include "script/builtins/scenario_builtins_functions.h"

namespace {
// The scenario host registers `out` between _GETCHILD and _SETREG; it is the host's own.
constexpr ScenarioBuiltin kScenarioBuiltins[] = {
    {"_RESET", ScenarioReset},
    {"_COMPASS", ScenarioCompass},
    {"_SETVIEWUP", ScenarioSetViewUp},
    {"_KEYLOCK", ScenarioKeyLock},
    {"_STICKS", ScenarioSTicks},
    {"_SETVIEW", ScenarioSetView},
    {"_GETVIEW", ScenarioGetView},
    {"_SETVIEWTYPE", ScenarioSetViewType},
    {"_GETVIEWTYPE", ScenarioGetViewType},
    {"_SETVIEWZOOM", ScenarioSetViewZoom},
    {"_GETVIEWZOOM", ScenarioGetViewZoom},
    {"_GET", ScenarioGet},
    {"_GETCHILD", ScenarioGetChild},
    {"_SETREG", ScenarioSetReg},
    {"_LOADLAND", ScenarioLoadLand},
    {"_SETWIND", ScenarioSetWind},
    {"_GETWIND", ScenarioGetWind},
    {"_ADDBALL", ScenarioAddBall},
    {"_SETOBJFIX", ScenarioSetObjFix},
    {"_SETOBJCOLOR", ScenarioSetObjColor},
    {"_SETRINGSTATE", ScenarioSetRingState},
    {"_GETRINGSTATE", ScenarioGetRingState},
    {"_SETRING", ScenarioSetRing},
    {"_GETRING", ScenarioGetRing},
    {"_SETRINGCOLOR", ScenarioSetRingColor},
    {"_CHECK", ScenarioCheck},
    {"_CHECKOBJ", ScenarioCheckObj},
    {"_CHECK2", ScenarioCheck2},
    {"_CHECK2OBJ", ScenarioCheck2Obj},
    {"_WARP", ScenarioWarp},
    {"_WARPOBJ", ScenarioWarpObj},
    {"_FORCE", ScenarioForce},
    {"_FORCEOBJ", ScenarioForceObj},
    {"_TORQUE", ScenarioTorque},
    {"_TORQUEOBJ", ScenarioTorqueObj},
    {"_GETHIT", ScenarioGetHit},
    {"_GETHITOBJ", ScenarioGetHitObj},
    {"_SET", ScenarioSet},
    {"_ROTATE", ScenarioRotate},
    {"_ROTATEOBJ", ScenarioRotateObj},
    {"_DIRECT", ScenarioDirect},
    {"_DIRECTOBJ", ScenarioDirectObj},
    {"_ENERVATE", ScenarioEnervate},
    {"_ENERVATEOBJ", ScenarioEnervateObj},
    {"_PAUSE", ScenarioPause},
    {"_PLAY", ScenarioPlay},
    {"_SKEY", ScenarioSKey},
    {"_SKEYDOWN", ScenarioSKeyDown},
    {"_SKEYUP", ScenarioSKeyUp},
    {"_GETY", ScenarioGetY},
    {"_ADDCHIP", ScenarioAddChip},
    {"_RELOAD", ScenarioReload},
    {"_SAVE", ScenarioSave},
};
}  // namespace

// The table has static storage, so the span stays valid; an entry's position is both its
// registration order and the index that FindScenarioBuiltin returns.
std::span<const ScenarioBuiltin> ScenarioBuiltins() { return kScenarioBuiltins; }

// A linear search over all 53 entries, in table order.
int FindScenarioBuiltin(std::string_view name) {
  const auto table = ScenarioBuiltins();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int>(i);
  // Any name that matches no entry, the empty name included, gives -1.
  return -1;
}
