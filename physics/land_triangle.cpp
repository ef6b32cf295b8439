// The contact tests of a single land face.
#include "physics/land_triangle.h"

#include "physics/geometry.h"
#include "physics/scalar_math.h"

namespace {

// Motion shorter than this counts as resting on the ground.
constexpr float kRestingMotion = 0.001f;
// A resting point is looked for this far below the face along its normal (metres).
constexpr float kRestingProbe = 0.3f;

// Inside a set of three planes: x . n_i - c_i <= 0 for all three. Written as "<=" so that a NaN point
// counts as outside.
bool InsidePlanes(const Vector3& x, const Vector3 (&normals)[3], const float (&offsets)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!(x.Dot(normals[i]) - offsets[i] <= 0.0f)) return false;
  }
  return true;
}

}  // namespace

bool LandTriangle::InsideSidePlanes(const Vector3& x) const {
  return InsidePlanes(x, sideNormals, sideOffsets);
}

bool LandTriangle::InsideEdgePlanes(const Vector3& x) const {
  return InsidePlanes(x, edgeNormals, edgeOffsets);
}

bool LandTriangle::BoxOverlaps(const Vector3& c, float r) const {
  return Abs(centroid.x - c.x) <= r + halfExtents.x && Abs(centroid.z - c.z) <= r + halfExtents.z &&
         Abs(centroid.y - c.y) <= r + halfExtents.y;
}

float LandTriangle::TestMovingPoint(const Vector3& point, Vector3 motion, Vector3& contactNormal) const {
  if (degenerate != 0 || spinDamping < 0.0f) return kNoLandContact;
  const float d = PlaneDistance(point, normal, planeOffset);
  // On or above the face plane is no contact (a NaN distance neither).
  if (!(d < 0.0f)) return kNoLandContact;
  if (motion.Length() < kRestingMotion) motion = normal * -kRestingProbe;
  // The segment runs from where the point was (point - motion) to where it is; a point that was
  // already below the plane at its start did not come through this face.
  Vector3 crossing;
  if (SegmentPlaneIntersection(point - motion, normal, planeOffset, motion, &crossing) != 0) {
    return kNoLandContact;
  }
  if (!InsideEdgePlanes(crossing)) return kNoLandContact;
  contactNormal = normal;
  return d;
}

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
