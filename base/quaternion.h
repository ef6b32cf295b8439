// Quaternion: x, y, z and the scalar part w, 32-bit floats. A chip's orientation is a unit quaternion;
// the identity is (0, 0, 0, 1).
#pragma once

#include <type_traits>

#include "base/scalar_functions.h"

struct Matrix3;
struct Matrix4;

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  float Dot(const Quaternion& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
  // q / |q| over all four elements; the zero quaternion comes back unchanged.
  Quaternion Normalize() const;
  // Hamilton product this ⊗ b.
  Quaternion Multiply(const Quaternion& b) const;
  // The rotation of q / |q|; any non-zero quaternion gives a rotation, the zero one the identity.
  Matrix4 ToMatrix() const;
  Matrix3 ToMatrix3() const;
  // Interpolation from this toward q2 by t, not renormalised. For a negative dot product the result
  // runs toward -q2 (the same rotation as q2).
  Quaternion Slerp(const Quaternion& q2, float t) const;

  friend bool operator==(const Quaternion& a, const Quaternion& b) = default;
};

static_assert(std::is_trivially_copyable_v<Quaternion> && sizeof(Quaternion) == 16);

inline Quaternion Quaternion::Normalize() const {
  const float length = Sqrt(Dot(*this));
  if (length == 0.0f) return *this;
  const float k = 1.0f / length;
  return {x * k, y * k, z * k, w * k};
}

inline Quaternion Quaternion::Multiply(const Quaternion& b) const {
  return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
          w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - (x * b.x + y * b.y + z * b.z)};
}
