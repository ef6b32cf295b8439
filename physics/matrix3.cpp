// Matrix3 products, inverse and rotations.
#include "physics/matrix3.h"

#include "physics/matrix4.h"
#include "physics/quaternion.h"
#include "physics/scalar_math.h"
#include "physics/vector3.h"

namespace {

// Row-vector rotation about x: y = (0, 1, 0) maps to row 2, (0, c, s), so y turns toward z.
// RotationY and RotationZ follow the same pattern.
Matrix3 RotationX(float a) {
  const float c = Cos(a);
  const float s = Sin(a);
  return {1, 0, 0, 0, c, s, 0, -s, c};
}

Matrix3 RotationY(float a) {
  const float c = Cos(a);
  const float s = Sin(a);
  return {c, 0, -s, 0, 1, 0, s, 0, c};
}

Matrix3 RotationZ(float a) {
  const float c = Cos(a);
  const float s = Sin(a);
  return {c, s, 0, -s, c, 0, 0, 0, 1};
}

}  // namespace

Matrix3 Matrix3::FromMatrix4(const Matrix4& m) {
  return {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33};
}

// Identity × X × Y × Z: with row vectors the left factor applies first, so a vector turns about x,
// then y, then z. The angles are degrees, scaled by kDegreesToRadians.
Matrix3 Matrix3::FromEulerDegrees(float ax, float ay, float az) {
  return Identity()
      .RotateX(ax * kDegreesToRadians)
      .RotateY(ay * kDegreesToRadians)
      .RotateZ(az * kDegreesToRadians);
}

Matrix3 Matrix3::Add(const Matrix3& o) const {
  return {m11 + o.m11, m12 + o.m12, m13 + o.m13, m21 + o.m21, m22 + o.m22,
          m23 + o.m23, m31 + o.m31, m32 + o.m32, m33 + o.m33};
}

// Element (r, c) is row r of this dotted with column c of o. For row vectors, this acts before o.
Matrix3 Matrix3::Multiply(const Matrix3& o) const {
  return {m11 * o.m11 + m12 * o.m21 + m13 * o.m31, m11 * o.m12 + m12 * o.m22 + m13 * o.m32,
          m11 * o.m13 + m12 * o.m23 + m13 * o.m33, m21 * o.m11 + m22 * o.m21 + m23 * o.m31,
          m21 * o.m12 + m22 * o.m22 + m23 * o.m32, m21 * o.m13 + m22 * o.m23 + m23 * o.m33,
          m31 * o.m11 + m32 * o.m21 + m33 * o.m31, m31 * o.m12 + m32 * o.m22 + m33 * o.m32,
          m31 * o.m13 + m32 * o.m23 + m33 * o.m33};
}

Matrix3 Matrix3::Transpose() const { return {m11, m21, m31, m12, m22, m32, m13, m23, m33}; }

// Expanded along the first column. Each term is an element of column 1 times the 2 × 2 determinant
// of its minor.
float Matrix3::Determinant() const {
  return m11 * (m22 * m33 - m32 * m23) - m21 * (m12 * m33 - m32 * m13) +
         m31 * (m12 * m23 - m22 * m13);
}

// Adjugate divided by the determinant. For diag(2, 4, 5), det = 40 and the first element is (4·5 −
// 0)/40 = 0.5. Only an exact zero determinant gives Zero(); a nearly singular matrix gives very
// large elements.
Matrix3 Matrix3::Inverse() const {
  const float det = Determinant();
  if (det == 0.0f) return Zero();
  const float k = 1.0f / det;
  return {(m22 * m33 - m32 * m23) * k, (m13 * m32 - m33 * m12) * k, (m12 * m23 - m13 * m22) * k,
          (m31 * m23 - m33 * m21) * k, (m33 * m11 - m31 * m13) * k, (m13 * m21 - m11 * m23) * k,
          (m21 * m32 - m31 * m22) * k, (m31 * m12 - m11 * m32) * k, (m11 * m22 - m12 * m21) * k};
}

// Each multiplies on the right, so the rotation acts after whatever this already does.
Matrix3 Matrix3::RotateX(float a) const { return Multiply(RotationX(a)); }
Matrix3 Matrix3::RotateY(float a) const { return Multiply(RotationY(a)); }
Matrix3 Matrix3::RotateZ(float a) const { return Multiply(RotationZ(a)); }

// ToMatrix3 scales by 2/|q|², so the result is a rotation for any axis length. A non-unit axis
// changes the ratio of vector part to w, and with it the angle turned.
Matrix3 Matrix3::RotateAxis(const Vector3& axis, float a) const {
  const float s = Sin(a * 0.5f);
  return Multiply(Quaternion(axis.x * s, axis.y * s, axis.z * s, Cos(a * 0.5f)).ToMatrix3());
}
