/*
 * Places, resets and restarts the models by working on the program's globals directly. Each
 * operation walks g_Chips, acts only on CORE chips, then empties the effect pools; no script is
 * restarted or called, and the replay and course counters are not touched. InitScene also frees
 * the loose objects, stills g_Wind, seeds the random generator with 0 and zeroes the world's frame
 * counter.
 */
#include "app/scene_placement.h"

#include "app/camera.h"
#include "app/land_loader.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "physics/land_mesh.h"
#include "base/random.h"
#include "physics/wind.h"
#include "physics/world.h"

namespace {

bool IsCore(const Chip* chip) { return chip != nullptr && chip->type == ChipType::kCore; }

// Scene state that the model's script host, the replay and the course hold is started again by
// their own code once they exist; the placement itself restarts the effects.
void RestartEffects() { EmptyEffectPools(); }

}  // namespace

float ModelHeading(const Chip& core) {
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const Vector3 forward = Vector3(0.0f, 0.0f, 1.0f).TransformCoord(core.rotation).RemoveAxisComponent(up);
  return -forward.SignedAngleBetween(Vector3(0.0f, 0.0f, 1.0f), up);
}

float StandingHeight(float x, float z) {
  const float height = g_World.landMesh != nullptr ? g_World.landMesh->TopHeight(x, z) : kNoLandHeight;
  return height <= kNoLandBelow ? 0.0f : height;
}

void PlaceModels(float x, float z, float heading) {
  for (int i = 0; i < g_ChipCount; ++i) {
    Chip* chip = g_Chips[i];
    if (!IsCore(chip)) continue;
    // Only a loaded land moves the core; the height itself is read from the world's land mesh,
    // with kNoLandHeight when there is none.
    if (g_LandMesh != nullptr && g_LandMesh->Loaded()) {
      const float height = g_World.landMesh != nullptr ? g_World.landMesh->TopHeight(x, z) : kNoLandHeight;
      chip->position = Vector3(x, height, z);
    }
    // A height at or below kNoLandBelow, for instance -200000, becomes 0.
    if (chip->position.y <= kNoLandBelow) chip->position.y = 0.0f;
    ResetVehicle(i, heading);
  }
  RestartEffects();
}

void ResetModels(float height, float heading) {
  g_ViewTarget = 0;
  for (int i = 0; i < g_ChipCount; ++i) {
    Chip* chip = g_Chips[i];
    if (!IsCore(chip)) continue;
    chip->position.y = height;
    ResetVehicleToDefaults(i, heading);
  }
  RestartEffects();
}

void InitScene(float heading, int keepPlace) {
  g_ViewTarget = 0;
  // A nonzero keepPlace leaves every model in place.
  if (keepPlace == 0) {
    for (int i = 0; i < g_ChipCount; ++i) {
      Chip* chip = g_Chips[i];
      if (!IsCore(chip)) continue;
      chip->position = Vector3(0.0f, StandingHeight(0.0f, 0.0f), 0.0f);
      ResetVehicle(i, heading);
    }
  }
  RestartEffects();
  g_World.FreeObjects();
  g_Wind = Vector3(0.0f, 0.0f, 0.0f);
  SeedRandom(0);
  g_World.frameCounter = 0;
}
