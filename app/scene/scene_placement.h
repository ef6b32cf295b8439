// Putting the loaded models into the scene: standing every model on the land at a spot, resetting every
// model in place, and starting the scene afresh. A model is the tree under one CORE chip of g_ModelTables.chips;
// every operation treats the models in chip order. Main thread only, between frames.
#pragma once

struct Chip;

// Below this a land height means no land under the point, and the model stands at height 0.
inline constexpr float kNoLandBelow = -100000.0f;

// The model's heading in radians about y from its core: the core's forward axis turned into the world
// and made horizontal, then the negated signed angle from it to the world's z axis. Passing it back to
// the vehicle reset restores the model's facing.
float ModelHeading(const Chip& core);

// The land's top height at (x, z), or 0 where there is no land under the point or no land at all.
float StandingHeight(float x, float z);

// Every core to (x, land height, z) when a land is loaded (else it stays where it is), then the vehicle
// reset with heading, which lifts the model clear of the ground; the model's Lua state is made anew and
// the effect pools are emptied.
void PlaceModels(float x, float z, float heading);

// Every core's height := height (x and z stay), then the reset to defaults with heading; the views
// follow model 0 again, the model's Lua state is made anew, the effect pools are emptied, and the
// scripts' "OnReset" runs (the scenario's first).
void ResetModels(float height, float heading);

// Starts the scene afresh: the views follow model 0 again; with keepPlace 0 every model stands above the
// origin with heading, with 1 the models stay; then the effect pools are emptied, the loose objects removed, the rings put back to
// their start, the wind stilled, the random generator seeded with 0, the world's frame counter zeroed
// and the compass target cleared; last the scripts' "OnInit" runs (the scenario's first). All three
// operations zero the replay counters and the course start countdown.
void InitScene(float heading, int keepPlace);
