/*
 * Copies the sixteen floats between Matrix4's named members and RenderMatrix's array in row order,
 * m11 to m44, so element (row, column) sits at m[row * 4 + column] in both directions with no
 * transpose.
 */
#include "platform/render/render_matrix.h"

#include <algorithm>
#include <iterator>

RenderMatrix ToRenderMatrix(const Matrix4& m) {
  RenderMatrix r;
  const float values[16] = {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
                            m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
  std::copy(std::begin(values), std::end(values), r.m);
  return r;
}

Matrix4 ToMatrix4(const RenderMatrix& r) {
  Matrix4 m;
  float* values[16] = {&m.m11, &m.m12, &m.m13, &m.m14, &m.m21, &m.m22, &m.m23, &m.m24,
                       &m.m31, &m.m32, &m.m33, &m.m34, &m.m41, &m.m42, &m.m43, &m.m44};
  for (int i = 0; i < 16; ++i) *values[i] = r.m[i];
  return m;
}
