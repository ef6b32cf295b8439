// The point the compass meter points at when no course checkpoint is next: set by the scenario script,
// cleared by every scene start.
#pragma once

#include "base/vector3.h"

// A height at or below this means no target.
inline constexpr float kNoCompassTarget = -1000000.0f;

extern Vector3 g_CompassTarget;
