// The scalar constants of the physics, and its scalar functions (scalar_functions.h).
#pragma once

#include "base/scalar_functions.h"

inline constexpr float kPi = 3.1415927f;
// Degrees to radians as the system has always rounded it (pi / 180 as a 32-bit float).
inline constexpr float kDegreesToRadians = 0.017453292f;
