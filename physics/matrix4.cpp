// Matrix4 products, inverse, rotations and the conversion to a quaternion.
#include "physics/matrix4.h"

#include <cstring>

#include "physics/matrix3.h"
#include "physics/scalar_math.h"
#include "physics/vector3.h"

namespace {

using Elements = float[4][4];

// The memcpy copies need the 16 floats in row-major order with no padding, which sizeof(Matrix4)
// == 64 asserts. e[r][c] is element m(r+1)(c+1).
void ToElements(const Matrix4& m, Elements& e) { std::memcpy(e, &m, sizeof(e)); }

Matrix4 FromElements(const Elements& e) {
  Matrix4 m;
  std::memcpy(&m, e, sizeof(e));
  return m;
}

}  // namespace

// The member initialisers already make the identity, so clearing the four diagonal elements leaves
// every element zero.
Matrix4::Matrix4(bool identity) {
  if (!identity) m11 = m22 = m33 = m44 = 0.0f;
}

Matrix4 Matrix4::FromMatrix3(const Matrix3& m) {
  return FromMatrix3(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
}

Matrix4 Matrix4::FromMatrix3(float a11, float a12, float a13, float a21, float a22, float a23,
                             float a31, float a32, float a33) {
  // Starts from the identity, so the fourth row and column stay (0, 0, 0, 1).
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

Matrix4 Matrix4::Translation(const Vector3& v) {
  Matrix4 m;
  m.m41 = v.x;
  m.m42 = v.y;
  m.m43 = v.z;
  return m;
}

Matrix4 Matrix4::Transpose() const {
  Elements a, t;
  ToElements(*this, a);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t[r][c] = a[c][r];
  return FromElements(t);
}

// Only the upper-left 3 × 3 is read. The branch takes the largest of the trace and the diagonal,
// so the square root stays at least 1 and k stays finite. For the identity, trace 3 gives s = 2, w
// = 1 and x = y = z = 0.
Quaternion Matrix4::ToQuaternion() const {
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

// p = this × o over the element arrays. For row vectors, this acts first.
Matrix4 Matrix4::Multiply(const Matrix4& o) const {
  Elements a, b, p;
  ToElements(*this, a);
  ToElements(o, b);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      p[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
  return FromElements(p);
}

Matrix4 Matrix4::Inverse() const {
  Elements a;
  ToElements(*this, a);
  // Cofactor of element (r, c): the signed determinant of the 3 × 3 minor without row r and column c.
  auto cofactor = [&a](int r, int c) {
    float minor[3][3];
    for (int i = 0, mi = 0; i < 4; ++i) {
      if (i == r) continue;
      for (int j = 0, mj = 0; j < 4; ++j) {
        if (j == c) continue;
        minor[mi][mj++] = a[i][j];
      }
      ++mi;
    }
    const float det = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                      minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                      minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
    // Sign (−1)^(r+c): element (0, 1) gets −det.
    return ((r + c) % 2 == 0) ? det : -det;
  };
  Elements cof;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) cof[r][c] = cofactor(r, c);
  // The determinant is expanded along row 0 with the cofactors already computed.
  const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2] + a[0][3] * cof[0][3];
  // Only an exact zero is caught; a nearly singular matrix gives very large elements.
  if (det == 0.0f) return Matrix4(false);
  const float k = 1.0f / det;
  Elements inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv[r][c] = cof[c][r] * k;  // adjugate is the transposed cofactors
  return FromElements(inv);
}

// Translation(v) on the right adds v after this matrix's transform.
Matrix4 Matrix4::Translate(const Vector3& v) const { return Multiply(Translation(v)); }

// The rotation fills the upper-left 3 × 3 and multiplies on the right, so it acts after this
// matrix.
Matrix4 Matrix4::RotateX(float a) const { return Multiply(FromMatrix3(Matrix3().RotateX(a))); }
Matrix4 Matrix4::RotateY(float a) const { return Multiply(FromMatrix3(Matrix3().RotateY(a))); }
Matrix4 Matrix4::RotateZ(float a) const { return Multiply(FromMatrix3(Matrix3().RotateZ(a))); }

Matrix4 Matrix4::RotateAxis(const Vector3& axis, float a) const {
  const float s = Sin(a * 0.5f);
  return Multiply(Quaternion(axis.x * s, axis.y * s, axis.z * s, Cos(a * 0.5f)).ToMatrix());
}

// The scale is a diagonal built from the identity, so m44 stays 1. It multiplies on the right, so
// the scale acts after this matrix.
Matrix4 Matrix4::Scale(const Vector3& v) const {
  Matrix4 d;
  d.m11 = v.x;
  d.m22 = v.y;
  d.m33 = v.z;
  return Multiply(d);
}
