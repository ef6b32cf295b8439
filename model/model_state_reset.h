// The model layer's program state back to how the program starts, over the physics layer's
// (physics/physics_state_reset.h): no model, no variables or keys, no recording or replay, no course,
// rings zero, the tick counters 0. The model Lua hooks stay as installed: the layer above owns them.
#pragma once

void ResetModelState();
