// Vector3 operations that need the matrices or the scalar functions.
#include "physics/vector3.h"

#include "physics/matrix3.h"
#include "physics/matrix4.h"
#include "physics/scalar_math.h"

namespace {

// Each component of what Normalize returns for a zero vector, in place of a division by zero.
constexpr float kFar = 1e20f;
// NormalizeSafe returns vectors no longer than this unchanged, not of unit length.
constexpr float kShortLength = 0.0001f;

// acos of a cosine that rounding may have pushed outside [-1, 1].
float ClampedAcos(float d) {
  // A cosine of two unit vectors may round to, say, 1.0000001; the nearer end angle is returned
  // instead.
  if (d < -1.0f) return kPi;
  if (d > 1.0f) return 0.0f;
  return Acos(d);
}

}  // namespace

float Vector3::Length() const { return Sqrt(x * x + y * y + z * z); }

float Vector3::MaxComponent() const {
  float m = x;
  if (y > m) m = y;
  if (z > m) m = z;
  return m;
}

Vector3 Vector3::Normalize() const {
  const float length = Length();
  if (length == 0.0f) return {kFar, kFar, kFar};
  return Scale(1.0f / length);
}

Vector3 Vector3::NormalizeSafe() const {
  const float length = Length();
  if (length <= kShortLength) return *this;
  return Scale(1.0f / length);
}

Vector3 Vector3::TransformCoord(const Matrix4& m) const {
  const float tx = x * m.m11 + y * m.m21 + z * m.m31 + m.m41;
  const float ty = x * m.m12 + y * m.m22 + z * m.m32 + m.m42;
  const float tz = x * m.m13 + y * m.m23 + z * m.m33 + m.m43;
  const float w = x * m.m14 + y * m.m24 + z * m.m34 + m.m44;
  // With w zero the point is returned without the divide.
  if (w == 0.0f) return {tx, ty, tz};
  return {tx / w, ty / w, tz / w};
}

Vector3 Vector3::TransformByMatrix3(const Matrix3& m) const {
  return {x * m.m11 + y * m.m21 + z * m.m31, x * m.m12 + y * m.m22 + z * m.m32,
          x * m.m13 + y * m.m23 + z * m.m33};
}

Vector3 Vector3::RemoveAxisComponent(const Vector3& axis) const {
  const Vector3 n = axis.NormalizeSafe();
  // Only a zero axis leaves n zero, and then nothing is removed.
  if (n.Dot(n) == 0.0f) return *this;
  const float e = n.Dot(*this);
  if (e == 0.0f) return *this;
  // Removes the part along n: (1, 2, 3) against axis (0, 0, 2) gives n = (0, 0, 1), e = 3 and (1,
  // 2, 0).
  return Sub(n.Scale(e));
}

float Vector3::AngleBetween(const Vector3& b) const {
  if (Length() == 0.0f || b.Length() == 0.0f) return 0.0f;
  return ClampedAcos(NormalizeSafe().Dot(b.NormalizeSafe()));
}

float Vector3::AngleBetweenUnit(const Vector3& b) const { return ClampedAcos(Dot(b)); }

float Vector3::SignedAngleBetween(const Vector3& b, const Vector3& axis) const {
  if (Length() == 0.0f || b.Length() == 0.0f) return 0.0f;
  // Positive when axis lies on the side of this × b: x to y about z gives +π/2; a zero dot counts
  // as negative.
  const float sign = axis.Dot(Cross(b)) <= 0.0f ? -1.0f : 1.0f;
  return sign * AngleBetween(b);
}
