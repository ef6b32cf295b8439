// Putting the loaded models into the scene: standing every model on the land at a spot, resetting every
// model in place, and starting the scene afresh. A model is the tree under one CORE chip of the model
// tables' chips; every operation treats the models in chip order. Each works on the records it is given
// and calls the scripts through the PlacementScripts it is given. Main thread only, between frames.
#pragma once

#include <array>

#include "base/vector3.h"
#include "model/rings.h"

class World;
struct CameraState;
struct Chip;
struct CourseState;
struct LoadedLand;
struct ModelTables;
struct ReplayLog;

// Below this a land height means no land under the point, and the model stands at height 0.
inline constexpr float kNoLandBelow = -100000.0f;

// The records a placement changes: the world (the trees' poses, the effect pools, the loose objects,
// the wind, the frame counter and the break flag), the model's tables (ticks, break grace and, on a
// reset, the variables), the view target, the course start countdown, the replay counters, and the
// scenario's rings and compass target that a scene start puts back. The loaded land is only read:
// the models are stood on it only when one is loaded.
struct PlacementRecords {
  World& world;
  ModelTables& tables;
  CameraState& camera;
  CourseState& course;
  ReplayLog& replay;
  const LoadedLand& land;
  std::array<Ring, kMaxRings>& rings;
  Vector3& compassTarget;
};

// The program's records: g_World, g_ModelTables, g_Camera, g_Course, g_Replay, g_LoadedLand, g_Rings
// and g_CompassTarget.
PlacementRecords ProgramPlacementRecords();

// The scripts as a placement calls them, at fixed points of its order.
class PlacementScripts {
 public:
  virtual ~PlacementScripts() = default;
  // The model's Lua state is made anew from the model's script (its top level runs again).
  virtual void RestartModelScript() = 0;
  // "OnInit" or "OnReset": the scenario's entry first, then the model's Lua script's.
  virtual void CallSceneEntry(const char* entry) = 0;
};

// The program's Lua hosts: the model's state made under the current model's name
// (g_ProgramPaths.modelName), the entries of the scenario's and the model's states.
class LuaPlacementScripts final : public PlacementScripts {
 public:
  void RestartModelScript() override;
  void CallSceneEntry(const char* entry) override;
};

// The model's heading in radians about y from its core: the core's forward axis turned into the world
// and made horizontal, then the negated signed angle from it to the world's z axis. Passing it back to
// the vehicle reset restores the model's facing.
float ModelHeading(const Chip& core);

// The top height of the world's land at (x, z), or 0 where there is no land under the point or no land
// at all.
float StandingHeight(const World& world, float x, float z);

// Every core to (x, land height, z) when a land is loaded (else it stays where it is), then the vehicle
// reset with heading, which lifts the model clear of the ground; the model's Lua state is made anew and
// the effect pools are emptied.
void PlaceModels(const PlacementRecords& records, PlacementScripts& scripts, float x, float z, float heading);

// Every core's height := height (x and z stay), then the reset to defaults with heading; the views
// follow model 0 again, the model's Lua state is made anew, the effect pools are emptied, and the
// scripts' "OnReset" runs.
void ResetModels(const PlacementRecords& records, PlacementScripts& scripts, float height, float heading);

// Starts the scene afresh: the views follow model 0 again; with keepPlace 0 every model stands above the
// origin with heading, with 1 the models stay; then the model's Lua state is made anew, the effect pools
// are emptied, the loose objects removed, the rings put back to their start, the wind stilled, the
// random generator seeded with 0, the world's frame counter zeroed and the compass target cleared; last
// the scripts' "OnInit" runs. All three operations zero the replay counters and the course start
// countdown.
void InitScene(const PlacementRecords& records, PlacementScripts& scripts, float heading, int keepPlace);

// PlaceModels and InitScene on the program's records with the program's Lua hosts, for the menus and
// the application object, which work on the program's records.
void PlaceProgramModels(float x, float z, float heading);
void InitProgramScene(float heading, int keepPlace);
