// Matrix3: a 3 × 3 matrix of 32-bit floats, row-major, for row vectors (v' = v × M). Rotations and the
// inertia tensors of the chips and their inverses.
#pragma once

#include <type_traits>

struct Matrix4;
struct Vector3;

struct Matrix3 {
  float m11 = 1.0f, m12 = 0.0f, m13 = 0.0f;
  float m21 = 0.0f, m22 = 1.0f, m23 = 0.0f;
  float m31 = 0.0f, m32 = 0.0f, m33 = 1.0f;

  // The identity.
  constexpr Matrix3() = default;
  constexpr Matrix3(float a11, float a12, float a13, float a21, float a22, float a23, float a31,
                    float a32, float a33)
      : m11(a11), m12(a12), m13(a13), m21(a21), m22(a22), m23(a23), m31(a31), m32(a32), m33(a33) {}

  static constexpr Matrix3 Identity() { return {}; }
  static constexpr Matrix3 Zero() { return {0, 0, 0, 0, 0, 0, 0, 0, 0}; }
  static constexpr Matrix3 Diagonal(float a, float b, float c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }
  // The upper-left 3 × 3 of a Matrix4.
  static Matrix3 FromMatrix4(const Matrix4& m);
  // R = Rx(ax) × Ry(ay) × Rz(az) from angles in degrees: the body turns about X, then Y, then Z.
  static Matrix3 FromEulerDegrees(float ax, float ay, float az);

  Matrix3 Add(const Matrix3& o) const;
  // this × other.
  Matrix3 Multiply(const Matrix3& o) const;
  Matrix3 Transpose() const;
  float Determinant() const;
  // Adjugate over determinant. A singular matrix (determinant exactly 0, such as the zero inertia of
  // a massless chip) gives the zero matrix rather than infinities.
  Matrix3 Inverse() const;
  // this × R(a), a in radians (rotation tables of the math header in matrix4.h).
  Matrix3 RotateX(float a) const;
  Matrix3 RotateY(float a) const;
  Matrix3 RotateZ(float a) const;
  // this × the rotation of the quaternion (axis · sin(a/2), cos(a/2)); the axis is not normalised.
  Matrix3 RotateAxis(const Vector3& axis, float a) const;

  friend Matrix3 operator*(const Matrix3& a, const Matrix3& b) { return a.Multiply(b); }
  friend bool operator==(const Matrix3& a, const Matrix3& b) = default;
};

static_assert(std::is_trivially_copyable_v<Matrix3> && sizeof(Matrix3) == 36);

// The products, inverse and conversions of the step's inner loops, inline (same operations, same order).
#include "base/float_lanes.h"
#include "base/quaternion.h"

inline Matrix3 Matrix3::Add(const Matrix3& o) const {
  return {m11 + o.m11, m12 + o.m12, m13 + o.m13, m21 + o.m21, m22 + o.m22,
          m23 + o.m23, m31 + o.m31, m32 + o.m32, m33 + o.m33};
}

// The three rows of m as lanes: (m11 m12 m13 m21), (m21 m22 m23 m31) and, from its last four floats,
// (m31 m32 m33 m33); the fourth lane of each is not used.
struct Matrix3Rows {
  float_lanes::Float4 r1, r2, r3;
};

inline Matrix3Rows LaneRows(const Matrix3& m) {
  return {float_lanes::Load4(&m, 0), float_lanes::Load4(&m, 12),
          float_lanes::ShiftDown1(float_lanes::Load4(&m, 20))};
}

inline Matrix3 Matrix3::Multiply(const Matrix3& o) const {
  // Row i of the product is mi1 · (row 1 of o) + mi2 · (row 2) + mi3 · (row 3), lane by lane.
  using float_lanes::Float4;
  using float_lanes::Splat;
  const auto [r1, r2, r3] = LaneRows(o);
  const Float4 p1 = Splat(m11) * r1 + Splat(m12) * r2 + Splat(m13) * r3;
  const Float4 p2 = Splat(m21) * r1 + Splat(m22) * r2 + Splat(m23) * r3;
  const Float4 p3 = Splat(m31) * r1 + Splat(m32) * r2 + Splat(m33) * r3;
  return {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]};
}

inline float Matrix3::Determinant() const {
  return m11 * (m22 * m33 - m32 * m23) - m21 * (m12 * m33 - m32 * m13) +
         m31 * (m12 * m23 - m22 * m13);
}

inline Matrix3 Matrix3::Inverse() const {
  const float det = Determinant();
  if (det == 0.0f) return Zero();
  const float k = 1.0f / det;
  return {(m22 * m33 - m32 * m23) * k, (m13 * m32 - m33 * m12) * k, (m12 * m23 - m13 * m22) * k,
          (m31 * m23 - m33 * m21) * k, (m33 * m11 - m31 * m13) * k, (m13 * m21 - m11 * m23) * k,
          (m21 * m32 - m31 * m22) * k, (m31 * m12 - m11 * m32) * k, (m11 * m22 - m12 * m21) * k};
}

inline Matrix3 Matrix3::Transpose() const { return {m11, m21, m31, m12, m22, m32, m13, m23, m33}; }

inline Matrix3 Quaternion::ToMatrix3() const {
  const float n = Dot(*this);
  const float f = n == 0.0f ? 1.0f : 2.0f / n;
  return {1.0f - f * (y * y + z * z), f * (x * y + w * z),        f * (x * z - w * y),
          f * (x * y - w * z),        1.0f - f * (x * x + z * z), f * (y * z + w * x),
          f * (x * z + w * y),        f * (y * z - w * x),        1.0f - f * (x * x + y * y)};
}
