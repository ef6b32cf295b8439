// The contact tests of a single land face.
#include "physics/land_triangle.h"

#include "physics/geometry.h"
#include "base/scalar_math.h"

float LandTriangle::TestSphere(const Vector3& centre, float sphereRadius, Vector3& closestPoint) const {
  if (degenerate != 0 || spinDamping < 0.0f) return kNoLandContact;
  const float d = Abs(PlaneDistance(centre, normal, planeOffset));
  if (d < sphereRadius) {
    closestPoint = LinePlaneIntersectionByOffset(centre, normal, planeOffset, normal);
    if (InsideSidePlanes(closestPoint)) return d - sphereRadius;
  }
  // Not over the face: the nearest edge within the radius, if any. The contact point is the nearest
  // point of the edge segment, the same point the distance is measured to, so that the contact normal
  // (centre minus point) points away from the edge even beyond a corner.
  const Vector3* ends[4] = {&p0, &p1, &p2, &p0};
  float best = sphereRadius + kNoLandContact;
  float limit = sphereRadius;
  for (int i = 0; i < 3; ++i) {
    const Vector3 nearest = NearestPointOnSegment(centre, *ends[i], *ends[i + 1]);
    const float e = (centre - nearest).Length();
    if (e < limit) {
      closestPoint = nearest;
      best = e;
      limit = e;
    }
  }
  return best - sphereRadius;
}
