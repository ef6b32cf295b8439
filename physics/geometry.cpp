// Free geometric tests on lines, planes, segments, rays and spheres.
#include "physics/geometry.h"

#include "base/scalar_math.h"

namespace {


}  // namespace

Vector3 ClosestPointOnLine(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 n = (b - a).Normalize();
  const float s = (p - a).Dot(n) / n.Dot(n);
  return a + n * s;
}

float RayPlaneParameter(const Vector3& o, const Vector3& n, const Vector3& q, const Vector3& d) {
  return -((o - q).Dot(n)) / GuardedDenominator(d.Dot(n));
}

Vector3 LinePlaneIntersection(const Vector3& p, const Vector3& n, const Vector3& q, const Vector3& d) {
  return p + d * RayPlaneParameter(p, n, q, d);
}

// Solves n · (p - s d) = c, hence the subtraction; for example n = (0,1,0), c = 0, p = (0,2,0), d
// = (0,1,0) gives s = 2 and the point (0,0,0).
Vector3 LinePlaneIntersectionByOffset(const Vector3& p, const Vector3& n, float c, const Vector3& d) {
  const float s = (n.Dot(p) - c) / GuardedDenominator(n.Dot(d));
  return p - d * s;
}

Vector3 NearestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 d = b - a;
  if (d.Length() == 0.0f) return a;
  // The projection parameter along a-b, clamped so a point beyond either end maps to that
  // endpoint.
  float s = d.Dot(p - a) / d.Dot(d);
  if (s < 0.0f) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  return a + d * s;
}

float PointSegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
  return (p - NearestPointOnSegment(p, a, b)).Length();
}

float RaySphereDistance(const Vector3& c, float r, const Vector3& o, const Vector3& u) {
  const Vector3 oc = o - c;
  const float b = oc.Dot(u);
  // The quarter discriminant of t² + 2bt + |oc|² - r² = 0, which holds because u has unit length.
  const float disc = b * b - oc.Dot(oc) + r * r;
  if (disc < 0.0f) return -1.0f;
  const float root = Sqrt(disc);
  const float t1 = -b - root;
  // The nearer root; when it is negative the origin lies inside the sphere, so the exit root t2 is
  // taken instead.
  if (t1 >= 0.0f) return t1;
  const float t2 = -b + root;
  if (t2 >= 0.0f) return t2;
  return -1.0f;
}
