// Look-at and perspective matrices.
#include "base/view_transforms.h"

#include <cmath>

#include "base/scalar_math.h"

namespace {

// v / |v|, and a zero vector stays zero.
Vector3 Unit(const Vector3& v) {
  const float length = v.Length();
  // A zero length returns v unchanged, so degenerate look-at input gives zero axes instead of a
  // division by zero.
  return length > 0.0f ? v.Scale(1.0f / length) : v;
}

}  // namespace

Matrix4 LookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
  const Vector3 z = Unit(at - eye);
  const Vector3 x = Unit(up.Cross(z));
  const Vector3 y = z.Cross(x);
  Matrix4 m;
  m.m11 = x.x, m.m12 = y.x, m.m13 = z.x;
  m.m21 = x.y, m.m22 = y.y, m.m23 = z.y;
  m.m31 = x.z, m.m32 = y.z, m.m33 = z.z;
  // Each axis dotted with -eye puts the eye at the view-space origin.
  m.m41 = -x.Dot(eye), m.m42 = -y.Dot(eye), m.m43 = -z.Dot(eye);
  return m;
}

Matrix4 PerspectiveFovLH(float fieldOfViewY, float aspect, float nearPlane, float farPlane) {
  // Cotangent of half the field; 90 degrees gives 1.
  const float yScale = Cos(fieldOfViewY * 0.5f) / Sin(fieldOfViewY * 0.5f);
  const float depth = farPlane / (farPlane - nearPlane);
  Matrix4 m(false);
  m.m11 = yScale / aspect;
  m.m22 = yScale;
  m.m33 = depth;
  m.m34 = 1.0f;
  // Depth becomes depth * (z - near), so near maps to 0 and far to far, which divided by w = z
  // gives 1.
  m.m43 = -nearPlane * depth;
  return m;
}
