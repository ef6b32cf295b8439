/*
 * Resets physics first, which frees the chips, then empties the table that pointed at them, then
 * replay, course, rings and compass.
 */
#include "model/model_state_reset.h"

#include "model/compass_target.h"
#include "model/course_state.h"
#include "model/log_replay.h"
#include "model/model_tables.h"
#include "model/rings.h"
#include "physics/physics_state_reset.h"

void ResetModelState() {
  ResetPhysicsState();  // frees the chips that g_ModelTables.chips points at
  g_ModelTables.Reset();
  g_Replay.Reset();
  g_Course.Reset();
  InitRings();
  g_CompassTarget = Vector3(0.0f, kNoCompassTarget, 0.0f);
}
