/*
 * Runs the scene placements on a PlacementRecords bundle and a PlacementScripts interface, so the
 * same steps serve the program's globals or records and scripts a caller supplies. Each placement
 * zeroes the replay counters and the countdown, acts only on CORE chips where it moves models,
 * then restarts the model script and empties the effect pools; ResetModels and InitScene then call
 * a scene entry. The Program wrappers bind the globals through ProgramPlacementRecords and the Lua
 * hosts.
 */
#include "app/scene/scene_placement.h"

#include "app/paths/program_paths.h"
#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "base/random.h"
#include "model/compass_target.h"
#include "model/course_progress.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scene_entries.h"

namespace {

// Null slots in the chip table are skipped along with every non-core chip.
bool IsCore(const Chip* chip) { return chip != nullptr && chip->type == ChipType::kCore; }

// The model's Lua state is made anew (its script's top level runs again) and the effects are emptied.
void RestartEffects(const PlacementRecords& r, PlacementScripts& scripts) {
  scripts.RestartModelScript();
  r.world.pools.Empty();
}

// A placement leaves the replay with nothing recorded (its state is ended by the callers) and stops
// the course start countdown.
void ClearReplayAndCountdown(const PlacementRecords& r) {
  r.replay.frameCount = 0;
  r.replay.frame = 0;
  r.course.countdown = 0;
}

float LandTop(const World& world, float x, float z) {
  return world.landMesh != nullptr ? world.landMesh->TopHeight(x, z) : kNoLandHeight;
}

}  // namespace

PlacementRecords ProgramPlacementRecords() {
  // The records hold references, so every copy of them works on these same globals.
  return {g_World, g_ModelTables, g_Camera, g_Course, g_Replay, g_LoadedLand, g_Rings, g_CompassTarget};
}

void LuaPlacementScripts::RestartModelScript() { RecreateModelLua(g_ProgramPaths.modelName); }

// The qualified name calls the free function; unqualified, it would name this member and recurse.
void LuaPlacementScripts::CallSceneEntry(const char* entry) { ::CallSceneEntry(entry); }

float ModelHeading(const Chip& core) {
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const Vector3 forward = Vector3(0.0f, 0.0f, 1.0f).TransformCoord(core.rotation).RemoveAxisComponent(up);
  // A core facing the world z axis gives a forward of (0, 0, 1) and a heading of 0.
  return -forward.SignedAngleBetween(Vector3(0.0f, 0.0f, 1.0f), up);
}

float StandingHeight(const World& world, float x, float z) {
  const float height = LandTop(world, x, z);
  // A land top of -200000 falls at or below kNoLandBelow and gives 0; a top of 12.5 is returned as
  // it is.
  return height <= kNoLandBelow ? 0.0f : height;
}

void PlaceModels(const PlacementRecords& r, PlacementScripts& scripts, float x, float z, float heading) {
  ClearReplayAndCountdown(r);
  for (int i = 0; i < r.tables.chipCount; ++i) {
    Chip* chip = r.tables.chips[i];
    if (!IsCore(chip)) continue;
    // The loaded land only decides whether the core moves; the height itself is read from the
    // world's land mesh through LandTop.
    if (r.land.mesh != nullptr && r.land.mesh->Loaded()) chip->position = Vector3(x, LandTop(r.world, x, z), z);
    // This also catches a core left far below when no land is loaded, so it restarts at height 0.
    if (chip->position.y <= kNoLandBelow) chip->position.y = 0.0f;
    ResetVehicle(r.world, r.tables, i, heading);
  }
  RestartEffects(r, scripts);
}

void ResetModels(const PlacementRecords& r, PlacementScripts& scripts, float height, float heading) {
  ClearReplayAndCountdown(r);
  r.camera.viewTarget = 0;
  for (int i = 0; i < r.tables.chipCount; ++i) {
    Chip* chip = r.tables.chips[i];
    if (!IsCore(chip)) continue;
    chip->position.y = height;
    ResetVehicleToDefaults(r.world, r.tables, i, heading);
  }
  RestartEffects(r, scripts);
  // Runs after the restart, so the entry reaches the newly made model state.
  scripts.CallSceneEntry("OnReset");
}

void InitScene(const PlacementRecords& r, PlacementScripts& scripts, float heading, int keepPlace) {
  ClearReplayAndCountdown(r);
  r.camera.viewTarget = 0;
  // Any value other than 0 leaves the models where they are.
  if (keepPlace == 0) {
    for (int i = 0; i < r.tables.chipCount; ++i) {
      Chip* chip = r.tables.chips[i];
      if (!IsCore(chip)) continue;
      chip->position = Vector3(0.0f, StandingHeight(r.world, 0.0f, 0.0f), 0.0f);
      ResetVehicle(r.world, r.tables, i, heading);
    }
  }
  RestartEffects(r, scripts);
  r.world.FreeObjects();
  ResetRings(r.rings);
  r.world.wind = Vector3(0.0f, 0.0f, 0.0f);
  SeedRandom(0);
  r.world.frameCounter = 0;
  r.compassTarget.y = kNoCompassTarget;
  scripts.CallSceneEntry("OnInit");
}

void PlaceProgramModels(float x, float z, float heading) {
  LuaPlacementScripts scripts;
  PlaceModels(ProgramPlacementRecords(), scripts, x, z, heading);
}

void InitProgramScene(float heading, int keepPlace) {
  LuaPlacementScripts scripts;
  InitScene(ProgramPlacementRecords(), scripts, heading, keepPlace);
}
