// Vector3: the 3-component 32-bit float vector of the whole simulator. Left-handed world, y up, metres.
// Every operation is a pure function; degenerate inputs give fixed values that callers rely on.
#pragma once

#include <type_traits>

#include "base/float_lanes.h"
#include "base/scalar_functions.h"

struct Matrix3;
struct Matrix4;

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  float Length() const { return Sqrt(x * x + y * y + z * z); }
  float Dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
  Vector3 Cross(const Vector3& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }

  Vector3 Add(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  Vector3 Sub(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  Vector3 MulComponents(const Vector3& b) const { return {x * b.x, y * b.y, z * b.z}; }
  Vector3 Scale(float s) const { return {x * s, y * s, z * s}; }
  // Multiplies by 1/s; no guard for s = 0.
  Vector3 Divide(float s) const { return Scale(1.0f / s); }
  float MaxComponent() const;

  // v / |v|; the zero vector gives (1e20, 1e20, 1e20), a far value without direction.
  Vector3 Normalize() const;
  // v / |v|; a vector of length at most 0.0001 comes back unchanged (a zero vector stays zero).
  Vector3 NormalizeSafe() const;

  // The point v transformed by m (row vector times matrix, divided by w unless w is 0).
  Vector3 TransformCoord(const Matrix4& m) const;
  // v × m for a 3 × 3 matrix.
  Vector3 TransformByMatrix3(const Matrix3& m) const;
  // v without its component along axis; a zero axis or a perpendicular v leaves v as it is.
  Vector3 RemoveAxisComponent(const Vector3& axis) const;

  // Angle in radians between this and b, 0 when either is zero.
  float AngleBetween(const Vector3& b) const;
  // Angle between two vectors taken as unit vectors as given.
  float AngleBetweenUnit(const Vector3& b) const;
  // AngleBetween with the sign of axis · (this × b); not positive gives the negative sign.
  float SignedAngleBetween(const Vector3& b, const Vector3& axis) const;

  Vector3& operator+=(const Vector3& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Multiplies in place by 1/s; no guard for s = 0.
  Vector3& operator/=(float s) { return *this *= 1.0f / s; }

  friend Vector3 operator+(const Vector3& a, const Vector3& b) { return a.Add(b); }
  friend Vector3 operator-(const Vector3& a, const Vector3& b) { return a.Sub(b); }
  friend Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
  friend Vector3 operator*(const Vector3& a, float s) { return a.Scale(s); }
  friend Vector3 operator*(float s, const Vector3& a) { return a.Scale(s); }
  friend bool operator==(const Vector3& a, const Vector3& b) = default;
};

static_assert(std::is_trivially_copyable_v<Vector3> && sizeof(Vector3) == 12);

// The small operations of the step's inner loops are defined here, inline, so that the compiler sees
// them whole; they do the same float operations in the same order wherever they are expanded.
#include "base/matrix3.h"
#include "base/matrix4.h"

inline Vector3 Vector3::Normalize() const {
  const float length = Length();
  if (length == 0.0f) return {1e20f, 1e20f, 1e20f};
  return Scale(1.0f / length);
}

inline Vector3 Vector3::NormalizeSafe() const {
  const float length = Length();
  if (length <= 0.0001f) return *this;
  return Scale(1.0f / length);
}

inline Vector3 Vector3::RemoveAxisComponent(const Vector3& axis) const {
  const Vector3 n = axis.NormalizeSafe();
  if (n.Dot(n) == 0.0f) return *this;
  const float e = n.Dot(*this);
  if (e == 0.0f) return *this;
  return Sub(n.Scale(e));
}

// The two transforms work on the four columns at once (physics/float_lanes.h).
inline Vector3 Vector3::TransformCoord(const Matrix4& m) const {
  using float_lanes::Float4;
  const Float4 xs = float_lanes::Splat(x), ys = float_lanes::Splat(y), zs = float_lanes::Splat(z);
  // Lanes: tx, ty, tz and w, row by row.
  const Float4 t = xs * float_lanes::Load4(&m, 0) + ys * float_lanes::Load4(&m, 16) +
                   zs * float_lanes::Load4(&m, 32) + float_lanes::Load4(&m, 48);
  const float w = t[3];
  if (w == 0.0f) return {t[0], t[1], t[2]};
  // Dividing by exactly 1 changes nothing (the w of every rotation and translation).
  if (w == 1.0f) return {t[0], t[1], t[2]};
  return {t[0] / w, t[1] / w, t[2] / w};
}

inline Vector3 Vector3::TransformByMatrix3(const Matrix3& m) const {
  using float_lanes::Float4;
  const Float4 xs = float_lanes::Splat(x), ys = float_lanes::Splat(y), zs = float_lanes::Splat(z);
  const auto [r1, r2, r3] = LaneRows(m);
  const Float4 t = xs * r1 + ys * r2 + zs * r3;
  return {t[0], t[1], t[2]};
}
