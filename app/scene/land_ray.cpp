// The ray test against the land: every face is tested, as the land keeps no structure for rays.
#include "app/scene/land_ray.h"

#include <cmath>

#include "physics/world.h"

namespace {

// The ray parameter at which the ray meets the triangle (p0, p1, p2) inside or on its edges, or a
// negative value when it does not. Barycentric form: the point p0 + u (p1 - p0) + v (p2 - p0) with
// u, v >= 0 and u + v <= 1. Every comparison is written so that NaN fails it.
float RayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& p0, const Vector3& p1,
                  const Vector3& p2) {
  const Vector3 e1 = p1 - p0;
  const Vector3 e2 = p2 - p0;
  const Vector3 pv = direction.Cross(e2);
  const float det = e1.Dot(pv);
  if (!(det != 0.0f)) return -1.0f;  // the ray runs along the face's plane, or the face has no area
  const float inverse = 1.0f / det;
  const Vector3 tv = origin - p0;
  const float u = tv.Dot(pv) * inverse;
  if (!(u >= 0.0f && u <= 1.0f)) return -1.0f;
  const Vector3 qv = tv.Cross(e1);
  const float v = direction.Dot(qv) * inverse;
  if (!(v >= 0.0f && u + v <= 1.0f)) return -1.0f;
  const float t = e2.Dot(qv) * inverse;
  return std::isfinite(t) && t >= 0.0f ? t : -1.0f;
}

}  // namespace

float IntersectLand(const LandMesh* land, const Vector3& origin, const Vector3& direction) {
  if (land == nullptr) return kLandRayMiss;
  bool hit = false;
  float nearest = 0.0f;
  for (const LandTriangle& face : land->triangles) {
    const float t = RayTriangle(origin, direction, face.p0, face.p1, face.p2);
    if (t >= 0.0f && (!hit || t < nearest)) {
      nearest = t;
      hit = true;
    }
  }
  return hit ? nearest : kLandRayMiss;
}

float WorldLandRay::Distance(const Vector3& origin, const Vector3& direction) const {
  return IntersectLand(world_.landMesh, origin, direction);
}
