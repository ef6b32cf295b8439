// LandTriangle: one face of the land collision mesh with its derived geometry, its surface values and
// the two contact tests that contact generation runs against a single face.
#pragma once

#include <cstdint>
#include <type_traits>

#include "physics/geometry.h"
#include "base/scalar_functions.h"
#include "base/vector3.h"

// Depth that a contact test returns when nothing is touched.
inline constexpr float kNoLandContact = 100000.0f;

struct LandTriangle {
  // Vertex indices of the face in the mesh's order. 32-bit and checked against the vertex count when
  // the mesh is built, so that no face reads outside the vertex array.
  std::uint32_t indices[3] = {0, 0, 0};
  Vector3 p0;
  Vector3 p1;
  Vector3 p2;
  Vector3 normal;       // unit face normal
  Vector3 centroid;     // mean of the three vertices
  float radius = 0.0f;  // largest distance from centroid to a vertex
  Vector3 halfExtents;  // per axis, the largest |vertex - centroid|: the box the gathers test
  float planeOffset = 0.0f;  // face plane: {x : x . normal = planeOffset}
  std::int32_t material = 0;  // material range of the loaded mesh that holds the face
  float surfaceFriction2 = 1.0f;
  float surfaceFriction = 1.0f;
  // Below 0 the face never collides; otherwise the share of a wheel's angular momentum that a contact
  // with it removes per sub-step.
  float spinDamping = 0.0f;
  // Smoothed edge planes (they lean with the vertex normals, so that the planes of neighbouring faces
  // on curved ground coincide) and side planes (perpendicular to the face). Edge i runs p0-p1, p1-p2,
  // p2-p0; a point x is inside when x . normals[i] - offsets[i] <= 0 for all three.
  Vector3 edgeNormals[3];
  float edgeOffsets[3] = {0.0f, 0.0f, 0.0f};
  Vector3 sideNormals[3];
  float sideOffsets[3] = {0.0f, 0.0f, 0.0f};
  // 1 while the face is in the coarse or frame list being built; keeps those lists free of duplicates.
  std::uint8_t listed = 0;
  // 1 when the face has no plane (its points coincide or lie on one line, or are not finite). Such a
  // face has no normal and no inside, so it takes part in no contact, gather or height query.
  std::uint8_t degenerate = 0;

  // Depth (negative) of a point that moved by `motion` and passed down through the face, or
  // kNoLandContact. A motion shorter than 0.001 counts as resting: the point is then looked for up to
  // 0.3 below the face along its normal. `contactNormal` is set only on a contact.
  float TestMovingPoint(const Vector3& point, Vector3 motion, Vector3& contactNormal) const;

  // Depth (radius subtracted, so negative on contact) of a sphere against the face or, failing that,
  // its nearest edge; about kNoLandContact when neither is within the radius. `closestPoint` receives
  // the touched point of the face or edge.
  float TestSphere(const Vector3& centre, float sphereRadius, Vector3& closestPoint) const;

  // Whether x lies inside all three side planes (the prism over the face).
  bool InsideSidePlanes(const Vector3& x) const;
  // Whether x lies inside all three smoothed edge planes.
  bool InsideEdgePlanes(const Vector3& x) const;
  // The box test of every gather: |centroid - c| <= r + halfExtents in x, then z, then y.
  bool BoxOverlaps(const Vector3& centre, float r) const;
};

static_assert(std::is_trivially_copyable_v<LandTriangle>);

// The tests that contact generation runs for every candidate face, inline.
namespace land_triangle_detail {

// Motion shorter than this counts as resting on the ground.
inline constexpr float kRestingMotion = 0.001f;
// A resting point is looked for this far below the face along its normal (metres).
inline constexpr float kRestingProbe = 0.3f;

// Inside a set of three planes: x . n_i - c_i <= 0 for all three. Written as "<=" so that a NaN point
// counts as outside.
inline bool InsidePlanes(const Vector3& x, const Vector3 (&normals)[3], const float (&offsets)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!(x.Dot(normals[i]) - offsets[i] <= 0.0f)) return false;
  }
  return true;
}

}  // namespace land_triangle_detail

inline bool LandTriangle::InsideSidePlanes(const Vector3& x) const {
  return land_triangle_detail::InsidePlanes(x, sideNormals, sideOffsets);
}

inline bool LandTriangle::InsideEdgePlanes(const Vector3& x) const {
  return land_triangle_detail::InsidePlanes(x, edgeNormals, edgeOffsets);
}

inline bool LandTriangle::BoxOverlaps(const Vector3& c, float r) const {
  return Abs(centroid.x - c.x) <= r + halfExtents.x && Abs(centroid.z - c.z) <= r + halfExtents.z &&
         Abs(centroid.y - c.y) <= r + halfExtents.y;
}

inline float LandTriangle::TestMovingPoint(const Vector3& point, Vector3 motion,
                                          Vector3& contactNormal) const {
  if (degenerate != 0 || spinDamping < 0.0f) return kNoLandContact;
  const float d = PlaneDistance(point, normal, planeOffset);
  // On or above the face plane is no contact (a NaN distance neither).
  if (!(d < 0.0f)) return kNoLandContact;
  using land_triangle_detail::kRestingMotion, land_triangle_detail::kRestingProbe;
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
