#include "physics/physics_state_reset.h"

#include "base/random.h"
#include "physics/effect_pools.h"
#include "physics/regulation.h"
#include "physics/wind.h"
#include "physics/world.h"

void ResetPhysicsState() {
  // The settings come from a world made as the program makes g_World (the world cannot be copied: it
  // owns its chips and its step workers, which stay).
  const World made(1.0f / static_cast<float>(g_FramesPerSecond), g_Substeps);
  World& w = g_World;
  w.Release();
  w.substeps = made.substeps;
  w.SetFrameTime(made.frameTime);
  w.gravity = made.gravity;
  w.jointOrderToggle = made.jointOrderToggle;
  w.paused = made.paused;
  w.stopped = made.stopped;
  w.frameCounter = made.frameCounter;
  w.breakFactor = made.breakFactor;
  w.breakable = made.breakable;
  w.stepThreads = made.stepThreads;
  w.frameSharing = made.frameSharing;
  g_Regulation = Regulation();
  g_Wind = Vector3();
  EmptyEffectPools();
  SeedRandom(0);
}
