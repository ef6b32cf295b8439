// Putting a model into a known state: the reset of a tree to its start pose, the whole-record copies of
// the world's chips and loose objects into the saved tables and back, and the return to a log's start.
#pragma once

#include "model/model_tables.h"

class World;
struct Chip;

// Frames during which no joint may break; resets set it, the frame update counts it down.
inline constexpr int kBreakGraceFrames = 90;

// Puts the tree of the root chip (tables.chips[rootIndex], a chip of `world`) at its start pose, turned
// by heading (radians about y) and raised by its radius and 0.5 m above where the caller put it; seeds
// the random generator with 0. Clears the model's ticks, starts the break grace and tells the world's
// next step to gather the land anew. Variables are not touched.
void ResetVehicle(World& world, ModelTables& tables, int rootIndex, float heading);

// Resets the tree in place (not raised) and sets every variable of `tables` to its default.
void ResetVehicleToDefaults(World& world, ModelTables& tables, int rootIndex, float heading);

// Copies the loose objects of `world` (indices below its object count) record by record into the
// destination table, making records where it has none.
void CopyChipArray(const World& world, Chip** destination, Chip* const* source);

// Copies the chips of `world` (indices below its chip count) record by record and re-points every link
// between them (root, parent, own slot, joint children) into the destination table.
void CopyChipArrayLinked(const World& world, Chip** destination, Chip* const* source);

// After a replay start or a log load: the ticks and variables of `tables` back to their start values,
// the tree mass of its chip 0 and the land candidate lists of `world` for the restored positions.
void RestoreAfterLogLoad(World& world, ModelTables& tables);
