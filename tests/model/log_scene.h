// A small driven scene for the log and replay tests: the start model on a rolling land, and a frame
// that runs what the frame update runs for a model (log command, recorded or replayed keys, key
// stepping, drift, course checkpoints, start countdown, one world step, replay counter), so a run can be
// recorded, replayed and compared bit for bit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "model/course_progress.h"
#include "model/key_stepping.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_state_reset.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/effect_pools.h"
#include "physics/regulation.h"
#include "physics/wind.h"
#include "physics/world.h"
#include "tests/model/model_summary.h"
#include "scenes/step_scenes.h"

namespace log_test {

using KeyFrame = std::array<std::int32_t, kMaxKeys>;

// Every float of every chip that the step changes, as bit patterns.
inline std::vector<std::uint32_t> ChipStateBits() {
  std::vector<std::uint32_t> bits;
  auto add = [&](float f) { bits.push_back(std::bit_cast<std::uint32_t>(f)); };
  for (int i = 0; i < g_World.chipCount; ++i) {
    const Chip& c = *g_World.chips[i];
    for (const Vector3* v : {&c.position, &c.momentum, &c.angularMomentum, &c.velocity, &c.angularVelocity}) {
      add(v->x);
      add(v->y);
      add(v->z);
    }
    add(c.orientation.x);
    add(c.orientation.y);
    add(c.orientation.z);
    add(c.orientation.w);
    add(c.rotation.m11);
    add(c.rotation.m23);
    add(c.worldMatrix.m42);
    bits.push_back(c.parent == nullptr ? 1u : 0u);
  }
  return bits;
}

// The scene's shared state as a fresh program has it, a rolling land and no model yet.
inline void StartScene() {
  ResetModelState();
  step_scenes::AddHeightfield(g_World, 64);
}

// Loads a model and stands it on the land at the origin, turned by heading.
inline bool PlaceModel(const std::string& path, float heading) {
  if (LoadModelFile(path.c_str(), false) != kModelOk) return false;
  g_ModelTables.chips[0]->position = Vector3(0.0f, g_World.landMesh->TopHeight(0.0f, 0.0f), 0.0f);
  ResetVehicle(g_World, g_ModelTables, 0, heading);
  return true;
}

// One frame as the frame update runs it for the model; live holds the 17 keys' input.
inline void RunFrame(const KeyFrame& live, int& viewTarget) {
  if (g_ModelTables.breakGraceFrames >= 0) {
    --g_ModelTables.breakGraceFrames;
    g_World.breakable = 0;
  } else {
    g_World.breakable = g_Regulation.unbreakable == 0 ? 1 : 0;
  }
  if (g_ModelTables.chipCount > 0) RunCourseCheckpoints(g_ModelTables.chips[0]->position, g_Replay.state != kReplayIdle, g_Regulation);
  RunLogCommand(viewTarget);
  ClearVariableChanges(g_ModelTables);
  for (int k = 0; k < kMaxKeys; ++k) StepKeyVariables(g_ModelTables, g_ModelTables.keys[k], ReplayKeyInput(k, live[k]));
  DriftVariables(g_ModelTables);
  RunStartCountdown(g_Course, g_World);
  g_World.Step(false);
  AdvanceReplayFrame();
  ++g_ModelTables.ticks;
}

// A fixed key sequence that steers both ways and brakes now and then.
inline KeyFrame DrivenKeys(int frame) {
  KeyFrame keys{};
  keys[0] = (frame / 7) % 3 == 0 ? 1 : 0;
  keys[1] = (frame / 11) % 2 == 0 ? 128 : 0;
  keys[4] = frame % 13 < 3 ? 1 : 0;
  return keys;
}

}  // namespace log_test
