// Quaternion products, conversion to matrices and spherical interpolation.
#include "physics/quaternion.h"

#include "physics/matrix3.h"
#include "physics/matrix4.h"
#include "physics/scalar_math.h"

Quaternion Quaternion::Normalize() const {
  const float length = Sqrt(Dot(*this));
  if (length == 0.0f) return *this;
  const float k = 1.0f / length;
  return {x * k, y * k, z * k, w * k};
}

Quaternion Quaternion::Multiply(const Quaternion& b) const {
  return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
          w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - (x * b.x + y * b.y + z * b.z)};
}

Matrix3 Quaternion::ToMatrix3() const {
  const float n = Dot(*this);
  const float f = n == 0.0f ? 1.0f : 2.0f / n;
  return {1.0f - f * (y * y + z * z), f * (x * y + w * z),        f * (x * z - w * y),
          f * (x * y - w * z),        1.0f - f * (x * x + z * z), f * (y * z + w * x),
          f * (x * z + w * y),        f * (y * z - w * x),        1.0f - f * (x * x + y * y)};
}

Matrix4 Quaternion::ToMatrix() const { return Matrix4::FromMatrix3(ToMatrix3()); }

Quaternion Quaternion::Slerp(const Quaternion& q2, float t) const {
  const float d = Dot(q2);
  const float e = 1.0f - d * d;
  // e is 0 for equal or opposite quaternions; rounding can make it negative (|d| slightly above 1),
  // where acos and the square root have no real value. Both mean "the same rotation": keep q1.
  if (e <= 0.0f) return *this;
  const float theta = Acos(d);
  const float k = 1.0f / Sqrt(e);
  float w2 = k * Sin(t * theta);
  const float w1 = k * Sin(theta - t * theta);
  if (d < 0.0f) w2 = -w2;
  return {w1 * x + w2 * q2.x, w1 * y + w2 * q2.y, w1 * z + w2 * q2.z, w1 * w + w2 * q2.w};
}
