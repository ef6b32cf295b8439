// Free geometric tests on lines, planes, segments, rays and spheres. A plane is given by a normal n and
// a point q on it, or by n and an offset c (the plane n · x = c). Where a test is marked guarded, a
// denominator of exactly 0 is replaced by 0.0001, which gives a far point instead of a division by zero.
#pragma once

#include "base/vector3.h"

// The point of the unbounded line through a and b nearest to p.
Vector3 ClosestPointOnLine(const Vector3& p, const Vector3& a, const Vector3& b);
// t such that o + t d lies on the plane (n, q); guarded.
float RayPlaneParameter(const Vector3& o, const Vector3& n, const Vector3& q, const Vector3& d);
// Where the line p + t d meets the plane (n, q); guarded.
Vector3 LinePlaneIntersection(const Vector3& p, const Vector3& n, const Vector3& q, const Vector3& d);
// Where the line through p along d meets the plane n · x = c; guarded.
Vector3 LinePlaneIntersectionByOffset(const Vector3& p, const Vector3& n, float c, const Vector3& d);
// The point of the segment a-b nearest to p (a when the segment has no length).
Vector3 NearestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
// Distance from p to the segment a-b.
float PointSegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b);
// The nearest non-negative parameter t at which o + t u (u a unit vector) meets the sphere (c, r), or
// -1 when the ray misses it or the sphere lies behind the origin.
float RaySphereDistance(const Vector3& c, float r, const Vector3& o, const Vector3& u);

// A denominator of exactly 0 replaced by 0.0001.
inline float GuardedDenominator(float denominator) { return denominator == 0.0f ? 0.0001f : denominator; }

// Signed distance of p from the plane n · x = c; n must not be zero.
inline float PlaneDistance(const Vector3& p, const Vector3& n, float c) { return (n.Dot(p) - c) / n.Length(); }

// Writes where the line p + t D meets the plane n · x = c (guarded) to *crossing and returns 1 when
// that point lies outside the segment from p to p + D, else 0.
inline int SegmentPlaneIntersection(const Vector3& p, const Vector3& n, float c, const Vector3& segment,
                                    Vector3* crossing) {
  const float s = (n.Dot(p) - c) / GuardedDenominator(n.Dot(segment));
  *crossing = p - segment * s;
  return (-s > 1.0f || -s < 0.0f) ? 1 : 0;
}
