// The model's chips in creation order: the index is the chip number that scripts, logs and the network
// use, and chip 0 is the first CORE. The chips themselves belong to the world; this table refers to them.
#pragma once

#include <array>

#include "model/model_tables.h"

// A model holds at most 511 chips: the reader refuses a file with more.
inline constexpr int kMaxModelChips = 511;

