// Vector3 operations that need the matrices or the scalar functions.
#include "base/vector3.h"

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/scalar_math.h"

namespace {

// acos of a cosine that rounding may have pushed outside [-1, 1].
float ClampedAcos(float d) {
  if (d < -1.0f) return kPi;
  if (d > 1.0f) return 0.0f;
  return Acos(d);
}

}  // namespace

float Vector3::MaxComponent() const {
  float m = x;
  if (y > m) m = y;
  if (z > m) m = z;
  return m;
}

float Vector3::AngleBetween(const Vector3& b) const {
  if (Length() == 0.0f || b.Length() == 0.0f) return 0.0f;
  return ClampedAcos(NormalizeSafe().Dot(b.NormalizeSafe()));
}

float Vector3::AngleBetweenUnit(const Vector3& b) const { return ClampedAcos(Dot(b)); }

float Vector3::SignedAngleBetween(const Vector3& b, const Vector3& axis) const {
  if (Length() == 0.0f || b.Length() == 0.0f) return 0.0f;
  const float sign = axis.Dot(Cross(b)) <= 0.0f ? -1.0f : 1.0f;
  return sign * AngleBetween(b);
}
