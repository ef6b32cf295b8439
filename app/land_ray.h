// The ray test against the land that the scripts' height query and the arms' aim use: the distance along
// a ray to the nearest land face it crosses, from either side of the face.
#pragma once

#include "physics/land_mesh.h"
#include "physics/vector3.h"

// What the ray test gives when the ray meets no face, or when no land is loaded.
inline constexpr float kNoLandRayHit = 100000.0f;

// The smallest t >= 0 at which origin + t × direction lies on a face of `land` (pass-through faces
// included; faces without area are never met), so t is a distance when the direction has unit length.
// kNoLandRayHit when there is no such face, when `land` is null, or when a value is not finite.
float IntersectLand(const LandMesh* land, const Vector3& origin, const Vector3& direction);
