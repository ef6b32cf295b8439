/*
 * Resets g_World, then reseeds the random generator with 0.
 */
#include "physics/physics_state_reset.h"

#include "base/random.h"
#include "physics/world.h"

void ResetPhysicsState() {
  g_World.Reset();
  SeedRandom(0);
}
