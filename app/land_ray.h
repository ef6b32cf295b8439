// The ray test against the land's drawing mesh that arms aim with (and scripts measure with): the
// distance from a point along a direction to the nearest land triangle. The land loader provides the
// real one; tests pass their own.
#pragma once

#include "physics/vector3.h"

// The distance reported when the ray hits nothing or no land is loaded.
inline constexpr float kLandRayMiss = 100000.0f;

class LandRay {
 public:
  virtual ~LandRay() = default;
  // Distance in units of |direction| to the first hit, or kLandRayMiss.
  virtual float Distance(const Vector3& origin, const Vector3& direction) const = 0;
};
