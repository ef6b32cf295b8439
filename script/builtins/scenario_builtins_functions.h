// The functions behind the scenario built-in table, one per built-in, grouped by file.
#pragma once

#include "script/builtins/scenario_builtins.h"

struct Chip;

// Chip n of the world's chip table, or null for an index out of range.
Chip* ScenarioChip(int n);
// Object i of the world's object table, or null for an index outside 0 to 19 or an empty slot.
Chip* ScenarioObject(int i);

// The hit counter of a chip or object of the last world step by its kind: "LAND", "OBJ", "CHIP" or
// "BULLET"; 0 for any other kind or none.
double HitCount(const Chip& chip, std::optional<std::string_view> kind);

// scenario_builtins_chips.cpp: model and chips
void ScenarioReset(ScenarioCall& call);
void ScenarioGet(ScenarioCall& call);
void ScenarioSet(ScenarioCall& call);
void ScenarioGetChild(ScenarioCall& call);
void ScenarioGetHit(ScenarioCall& call);
void ScenarioEnervate(ScenarioCall& call);
void ScenarioWarp(ScenarioCall& call);
void ScenarioRotate(ScenarioCall& call);
void ScenarioDirect(ScenarioCall& call);
void ScenarioForce(ScenarioCall& call);
void ScenarioTorque(ScenarioCall& call);

// scenario_builtins_add_chip.cpp
void ScenarioAddChip(ScenarioCall& call);

// scenario_builtins_objects.cpp: loose objects
void ScenarioAddBall(ScenarioCall& call);
void ScenarioSetObjFix(ScenarioCall& call);
void ScenarioSetObjColor(ScenarioCall& call);
void ScenarioGetHitObj(ScenarioCall& call);
void ScenarioEnervateObj(ScenarioCall& call);
void ScenarioWarpObj(ScenarioCall& call);
void ScenarioRotateObj(ScenarioCall& call);
void ScenarioDirectObj(ScenarioCall& call);
void ScenarioForceObj(ScenarioCall& call);
void ScenarioTorqueObj(ScenarioCall& call);

// scenario_builtins_rings.cpp
void ScenarioSetRing(ScenarioCall& call);
void ScenarioGetRing(ScenarioCall& call);
void ScenarioSetRingState(ScenarioCall& call);
void ScenarioGetRingState(ScenarioCall& call);
void ScenarioSetRingColor(ScenarioCall& call);
void ScenarioCheck(ScenarioCall& call);
void ScenarioCheckObj(ScenarioCall& call);
void ScenarioCheck2(ScenarioCall& call);
void ScenarioCheck2Obj(ScenarioCall& call);

// scenario_builtins_world.cpp: wind, regulation, pause, keys, compass
void ScenarioSetWind(ScenarioCall& call);
void ScenarioGetWind(ScenarioCall& call);
void ScenarioSetReg(ScenarioCall& call);
void ScenarioPause(ScenarioCall& call);
void ScenarioPlay(ScenarioCall& call);
void ScenarioKeyLock(ScenarioCall& call);
void ScenarioSKey(ScenarioCall& call);
void ScenarioSKeyDown(ScenarioCall& call);
void ScenarioSKeyUp(ScenarioCall& call);
void ScenarioSTicks(ScenarioCall& call);
void ScenarioCompass(ScenarioCall& call);

// scenario_builtins_view.cpp: the script camera
void ScenarioSetView(ScenarioCall& call);
void ScenarioSetViewUp(ScenarioCall& call);
void ScenarioGetView(ScenarioCall& call);
void ScenarioSetViewType(ScenarioCall& call);
void ScenarioGetViewType(ScenarioCall& call);
void ScenarioSetViewZoom(ScenarioCall& call);
void ScenarioGetViewZoom(ScenarioCall& call);

// scenario_builtins_files.cpp: model and land files, the land height
void ScenarioReload(ScenarioCall& call);
void ScenarioSave(ScenarioCall& call);
void ScenarioLoadLand(ScenarioCall& call);
void ScenarioGetY(ScenarioCall& call);
