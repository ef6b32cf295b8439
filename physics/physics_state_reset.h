// The physics layer's program state back to how the program starts: g_World as a new world has it
// (World::Reset: empty, its settings as made, the regulation all on, no wind, the effect pools as new)
// and the random generator seeded with 0.
// Each layer above adds its own state to the one below (model, script, the application's program
// state); test fixtures start from the topmost their binary links.
#pragma once

void ResetPhysicsState();
