// Matrix4: a 4 × 4 matrix of 32-bit floats, row-major, for row vectors (v' = v × M), translation in the
// fourth row: the element layout that the drawing device takes unchanged. A × B applies A first.
//
// Elementary rotations by a (radians), the same for Matrix3 and the upper-left 3 × 3 here:
//   X: rows (1, 0, 0), (0, cos, sin), (0, -sin, cos)   y turns toward z
//   Y: rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos)   z turns toward x
//   Z: rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1)   x turns toward y
#pragma once

#include <type_traits>

#include "base/matrix3.h"
#include "base/quaternion.h"
#include "base/scalar_functions.h"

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

// The conversions and products of the step's inner loops, inline (same operations, same order).
// vector3.h includes this header after its own type; either order leaves both types complete here.
#include "base/vector3.h"

inline Matrix3 Matrix3::FromMatrix4(const Matrix4& m) {
  return {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33};
}

inline Matrix4 Matrix4::FromMatrix3(const Matrix3& m) {
  return FromMatrix3(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
}

inline Matrix4 Matrix4::FromMatrix3(float a11, float a12, float a13, float a21, float a22, float a23,
                                    float a31, float a32, float a33) {
  Matrix4 m;
  m.m11 = a11;
  m.m12 = a12;
  m.m13 = a13;
  m.m21 = a21;
  m.m22 = a22;
  m.m23 = a23;
  m.m31 = a31;
  m.m32 = a32;
  m.m33 = a33;
  return m;
}

inline Matrix4 Matrix4::Translation(const Vector3& v) {
  Matrix4 m;
  m.m41 = v.x;
  m.m42 = v.y;
  m.m43 = v.z;
  return m;
}

inline Matrix4 Matrix4::Transpose() const {
  Matrix4 t;
  t.m11 = m11, t.m12 = m21, t.m13 = m31, t.m14 = m41;
  t.m21 = m12, t.m22 = m22, t.m23 = m32, t.m24 = m42;
  t.m31 = m13, t.m32 = m23, t.m33 = m33, t.m34 = m43;
  t.m41 = m14, t.m42 = m24, t.m43 = m34, t.m44 = m44;
  return t;
}

inline Quaternion Matrix4::ToQuaternion() const {
  Quaternion q;
  const float trace = m11 + m22 + m33;
  if (trace >= 0.0f) {
    const float s = Sqrt(trace + 1.0f);
    const float k = 0.5f / s;
    q.w = s * 0.5f;
    q.x = (m23 - m32) * k;
    q.y = (m31 - m13) * k;
    q.z = (m12 - m21) * k;
  } else if (m11 >= m22 && m11 >= m33) {
    const float s = Sqrt(m11 - m22 - m33 + 1.0f);
    const float k = 0.5f / s;
    q.x = s * 0.5f;
    q.y = (m12 + m21) * k;
    q.z = (m13 + m31) * k;
    q.w = (m23 - m32) * k;
  } else if (m22 >= m33) {
    const float s = Sqrt(m22 - m33 - m11 + 1.0f);
    const float k = 0.5f / s;
    q.y = s * 0.5f;
    q.x = (m12 + m21) * k;
    q.z = (m23 + m32) * k;
    q.w = (m31 - m13) * k;
  } else {
    const float s = Sqrt(m33 - m11 - m22 + 1.0f);
    const float k = 0.5f / s;
    q.z = s * 0.5f;
    q.x = (m13 + m31) * k;
    q.y = (m23 + m32) * k;
    q.w = (m12 - m21) * k;
  }
  return q;
}

inline Matrix4 Matrix4::Multiply(const Matrix4& o) const {
  // Row r of this times column c of o, the four terms summed from the left.
  Matrix4 p;
  p.m11 = m11 * o.m11 + m12 * o.m21 + m13 * o.m31 + m14 * o.m41;
  p.m12 = m11 * o.m12 + m12 * o.m22 + m13 * o.m32 + m14 * o.m42;
  p.m13 = m11 * o.m13 + m12 * o.m23 + m13 * o.m33 + m14 * o.m43;
  p.m14 = m11 * o.m14 + m12 * o.m24 + m13 * o.m34 + m14 * o.m44;
  p.m21 = m21 * o.m11 + m22 * o.m21 + m23 * o.m31 + m24 * o.m41;
  p.m22 = m21 * o.m12 + m22 * o.m22 + m23 * o.m32 + m24 * o.m42;
  p.m23 = m21 * o.m13 + m22 * o.m23 + m23 * o.m33 + m24 * o.m43;
  p.m24 = m21 * o.m14 + m22 * o.m24 + m23 * o.m34 + m24 * o.m44;
  p.m31 = m31 * o.m11 + m32 * o.m21 + m33 * o.m31 + m34 * o.m41;
  p.m32 = m31 * o.m12 + m32 * o.m22 + m33 * o.m32 + m34 * o.m42;
  p.m33 = m31 * o.m13 + m32 * o.m23 + m33 * o.m33 + m34 * o.m43;
  p.m34 = m31 * o.m14 + m32 * o.m24 + m33 * o.m34 + m34 * o.m44;
  p.m41 = m41 * o.m11 + m42 * o.m21 + m43 * o.m31 + m44 * o.m41;
  p.m42 = m41 * o.m12 + m42 * o.m22 + m43 * o.m32 + m44 * o.m42;
  p.m43 = m41 * o.m13 + m42 * o.m23 + m43 * o.m33 + m44 * o.m43;
  p.m44 = m41 * o.m14 + m42 * o.m24 + m43 * o.m34 + m44 * o.m44;
  return p;
}

inline Matrix4 Matrix4::Translate(const Vector3& v) const {
  // Multiply(Translation(v)), lane by lane: row i of the product is mi1 · (1 0 0 0) + mi2 · (0 1 0 0) +
  // mi3 · (0 0 1 0) + mi4 · (x y z 1), each column's terms summed in the order of the full product. The
  // products by the translation's zeros are kept (they carry the sign of zero, infinities and NaNs as
  // the full product does), and a product by its ones is the element itself (x × 1 is x).
  using float_lanes::Float4;
  using float_lanes::Splat;
  const Float4 t1 = {1.0f, 0.0f, 0.0f, 0.0f}, t2 = {0.0f, 1.0f, 0.0f, 0.0f}, t3 = {0.0f, 0.0f, 1.0f, 0.0f};
  const Float4 t4 = {v.x, v.y, v.z, 1.0f};
  Matrix4 p;
  const auto row = [&](unsigned offset) {
    const Float4 m = float_lanes::Load4(this, offset);
    float_lanes::Store4(&p, offset, Splat(m[0]) * t1 + Splat(m[1]) * t2 + Splat(m[2]) * t3 + Splat(m[3]) * t4);
  };
  row(0);
  row(16);
  row(32);
  row(48);
  return p;
}

inline Matrix4 Quaternion::ToMatrix() const { return Matrix4::FromMatrix3(ToMatrix3()); }
