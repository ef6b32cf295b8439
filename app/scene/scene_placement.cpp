#include "app/scene/scene_placement.h"

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/paths/program_paths.h"
#include "model/compass_target.h"
#include "model/course_progress.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "model/rings.h"
#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "physics/land_mesh.h"
#include "base/random.h"
#include "physics/wind.h"
#include "physics/world.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scene_entries.h"

namespace {

bool IsCore(const Chip* chip) { return chip != nullptr && chip->type == ChipType::kCore; }

// The model's Lua state is made anew (its script's top level runs again) and the effects are emptied.
void RestartEffects() {
  RecreateModelLua(g_ProgramPaths.modelName);
  EmptyEffectPools();
}

// A placement leaves the replay with nothing recorded (its state is ended by the callers) and stops
// the course start countdown.
void ClearReplayAndCountdown() {
  g_Replay.frameCount = 0;
  g_Replay.frame = 0;
  g_Course.countdown = 0;
}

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
  ClearReplayAndCountdown();
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    Chip* chip = g_ModelTables.chips[i];
    if (!IsCore(chip)) continue;
    if (g_LoadedLand.mesh != nullptr && g_LoadedLand.mesh->Loaded()) {
      const float height = g_World.landMesh != nullptr ? g_World.landMesh->TopHeight(x, z) : kNoLandHeight;
      chip->position = Vector3(x, height, z);
    }
    if (chip->position.y <= kNoLandBelow) chip->position.y = 0.0f;
    ResetVehicle(i, heading);
  }
  RestartEffects();
}

void ResetModels(float height, float heading) {
  ClearReplayAndCountdown();
  g_Camera.viewTarget = 0;
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    Chip* chip = g_ModelTables.chips[i];
    if (!IsCore(chip)) continue;
    chip->position.y = height;
    ResetVehicleToDefaults(i, heading);
  }
  RestartEffects();
  CallSceneEntry("OnReset");
}

void InitScene(float heading, int keepPlace) {
  ClearReplayAndCountdown();
  g_Camera.viewTarget = 0;
  if (keepPlace == 0) {
    for (int i = 0; i < g_ModelTables.chipCount; ++i) {
      Chip* chip = g_ModelTables.chips[i];
      if (!IsCore(chip)) continue;
      chip->position = Vector3(0.0f, StandingHeight(0.0f, 0.0f), 0.0f);
      ResetVehicle(i, heading);
    }
  }
  RestartEffects();
  g_World.FreeObjects();
  ResetRings();
  g_Wind = Vector3(0.0f, 0.0f, 0.0f);
  SeedRandom(0);
  g_World.frameCounter = 0;
  g_CompassTarget.y = kNoCompassTarget;
  CallSceneEntry("OnInit");
}
