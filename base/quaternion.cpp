// Quaternion products, conversion to matrices and spherical interpolation.
#include "base/quaternion.h"

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/scalar_math.h"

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
