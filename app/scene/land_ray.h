// The ray test against the land that arms aim with and scripts measure with: the distance from a point
// along a direction to the nearest land face, from either side of the face. `LandRay` is what its users
// see, so that tests can pass their own; `WorldLandRay` is the real one over the world's land.
#pragma once

#include "physics/land_mesh.h"
#include "base/vector3.h"

class World;

// The distance reported when the ray hits nothing or no land is loaded.
inline constexpr float kLandRayMiss = 100000.0f;

class LandRay {
 public:
  virtual ~LandRay() = default;
  // Distance in units of |direction| to the first hit, or kLandRayMiss.
  virtual float Distance(const Vector3& origin, const Vector3& direction) const = 0;
};

// The smallest t >= 0 at which origin + t × direction lies on a face of `land` (pass-through faces
// included; faces without area are never met), so t is a distance when the direction has unit length.
// kLandRayMiss when there is no such face, when `land` is null, or when a value is not finite. The
// land's faces are tested one by one.
float IntersectLand(const LandMesh* land, const Vector3& origin, const Vector3& direction);

// The ray test over whatever land the world holds at the time of each call.
class WorldLandRay : public LandRay {
 public:
  explicit WorldLandRay(const World& world) : world_(world) {}
  float Distance(const Vector3& origin, const Vector3& direction) const override;

 private:
  const World& world_;
};
