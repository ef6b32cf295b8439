// Matrix4 products, inverse, rotations and the conversion to a quaternion.
#include "base/matrix4.h"

#include <cstring>

#include "base/matrix3.h"
#include "base/scalar_math.h"
#include "base/vector3.h"

namespace {

using Elements = float[4][4];

// The sixteen fields are contiguous floats in row order (64 bytes), so a byte copy puts field mRC
// at e[R-1][C-1].
void ToElements(const Matrix4& m, Elements& e) { std::memcpy(e, &m, sizeof(e)); }

Matrix4 FromElements(const Elements& e) {
  Matrix4 m;
  std::memcpy(&m, e, sizeof(e));
  return m;
}

}  // namespace

// The member initialisers already set the identity, and clearing the diagonal leaves all sixteen
// elements zero.
Matrix4::Matrix4(bool identity) {
  if (!identity) m11 = m22 = m33 = m44 = 0.0f;
}

Matrix4 Matrix4::Inverse() const {
  Elements a;
  ToElements(*this, a);
  // Cofactor of element (r, c): the signed determinant of the 3 × 3 minor without row r and column c.
  auto cofactor = [&a](int r, int c) {
    float minor[3][3];
    // Rows r and columns c are skipped; mi and mj count only the kept ones, so the minor fills in
    // order.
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
    return ((r + c) % 2 == 0) ? det : -det;
  };
  Elements cof;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) cof[r][c] = cofactor(r, c);
  // This is a Laplace expansion along row 0 that reuses the cofactors already computed.
  const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2] + a[0][3] * cof[0][3];
  // Only an exact zero stops here; a tiny non-zero determinant still divides.
  if (det == 0.0f) return Matrix4(false);
  const float k = 1.0f / det;
  Elements inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv[r][c] = cof[c][r] * k;  // adjugate is the transposed cofactors
  return FromElements(inv);
}

// The Matrix3 rotation goes into the upper-left block of an identity; this × R applies this first.
Matrix4 Matrix4::RotateX(float a) const { return Multiply(FromMatrix3(Matrix3().RotateX(a))); }
Matrix4 Matrix4::RotateY(float a) const { return Multiply(FromMatrix3(Matrix3().RotateY(a))); }
Matrix4 Matrix4::RotateZ(float a) const { return Multiply(FromMatrix3(Matrix3().RotateZ(a))); }

Matrix4 Matrix4::RotateAxis(const Vector3& axis, float a) const {
  const float s = Sin(a * 0.5f);
  return Multiply(Quaternion(axis.x * s, axis.y * s, axis.z * s, Cos(a * 0.5f)).ToMatrix());
}

// The diagonal is (x, y, z, 1), and this × it scales column j of this by the j-th component.
Matrix4 Matrix4::Scale(const Vector3& v) const {
  Matrix4 d;
  d.m11 = v.x;
  d.m22 = v.y;
  d.m33 = v.z;
  return Multiply(d);
}
