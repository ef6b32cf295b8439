// Matrix4: a 4 × 4 matrix of 32-bit floats, row-major, for row vectors (v' = v × M), translation in the
// fourth row: the element layout that the drawing device takes unchanged. A × B applies A first.
//
// Elementary rotations by a (radians), the same for Matrix3 and the upper-left 3 × 3 here:
//   X: rows (1, 0, 0), (0, cos, sin), (0, -sin, cos)   y turns toward z
//   Y: rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos)   z turns toward x
//   Z: rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1)   x turns toward y
#pragma once

#include <type_traits>

#include "physics/quaternion.h"

struct Matrix3;
struct Vector3;

struct Matrix4 {
  float m11 = 1.0f, m12 = 0.0f, m13 = 0.0f, m14 = 0.0f;
  float m21 = 0.0f, m22 = 1.0f, m23 = 0.0f, m24 = 0.0f;
  float m31 = 0.0f, m32 = 0.0f, m33 = 1.0f, m34 = 0.0f;
  float m41 = 0.0f, m42 = 0.0f, m43 = 0.0f, m44 = 1.0f;

  // The identity.
  constexpr Matrix4() = default;
  // The identity when the flag is set; all zero otherwise.
  explicit Matrix4(bool identity);

  static constexpr Matrix4 Identity() { return {}; }
  // The nine elements in the upper-left 3 × 3, the rest those of the identity.
  static Matrix4 FromMatrix3(const Matrix3& m);
  static Matrix4 FromMatrix3(float a11, float a12, float a13, float a21, float a22, float a23,
                             float a31, float a32, float a33);
  // The identity with fourth row (v.x, v.y, v.z, 1).
  static Matrix4 Translation(const Vector3& v);

  Matrix4 Transpose() const;
  // The quaternion of the rotation part, not normalised further.
  Quaternion ToQuaternion() const;
  // this × other.
  Matrix4 Multiply(const Matrix4& o) const;
  // General inverse by cofactors. A singular matrix (determinant exactly 0) gives the zero matrix.
  Matrix4 Inverse() const;
  Matrix4 Translate(const Vector3& v) const;
  Matrix4 RotateX(float a) const;
  Matrix4 RotateY(float a) const;
  Matrix4 RotateZ(float a) const;
  // this × the rotation of the quaternion (axis · sin(a/2), cos(a/2)); the axis is not normalised.
  Matrix4 RotateAxis(const Vector3& axis, float a) const;
  Matrix4 Scale(const Vector3& v) const;

  friend Matrix4 operator*(const Matrix4& a, const Matrix4& b) { return a.Multiply(b); }
  friend bool operator==(const Matrix4& a, const Matrix4& b) = default;
};

static_assert(std::is_trivially_copyable_v<Matrix4> && sizeof(Matrix4) == 64);
