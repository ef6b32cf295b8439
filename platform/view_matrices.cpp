/*
 * Builds 4 x 4 matrices for row vectors, where a point is multiplied on the left of the matrix.
 * Translation therefore sits in row 3, and the product a x b applies a first. TransformPoint
 * carries one point through a finished matrix. The helpers in the anonymous namespace are used
 * only by LookAtMatrix.
 */
#include "platform/view_matrices.h"

#include <cmath>

// This is a plain row-by-column product. With row vectors, p x (a x b) equals (p x a) x b; for
// example, translating by (1, 0, 0) and then scaling by 2 takes (1, 0, 0) to (4, 0, 0).
RenderMatrix MultiplyMatrices(const RenderMatrix& a, const RenderMatrix& b) {
  RenderMatrix result;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, column);
      result.At(row, column) = sum;
    }
  }
  return result;
}

RenderMatrix TranslationMatrix(float x, float y, float z) {
  RenderMatrix m;
  // Row 3 is what the point's w = 1 adds, so every point moves by (x, y, z).
  m.At(3, 0) = x;
  m.At(3, 1) = y;
  m.At(3, 2) = z;
  return m;
}

RenderMatrix ScalingMatrix(float x, float y, float z) {
  RenderMatrix m;
  m.At(0, 0) = x;
  m.At(1, 1) = y;
  m.At(2, 2) = z;
  return m;
}

RenderMatrix RotationYMatrix(float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  RenderMatrix m;
  m.At(0, 0) = c;
  // The row vector (1, 0, 0) becomes (c, 0, -s), so at 90 degrees x turns to -z.
  m.At(0, 2) = -s;
  m.At(2, 0) = s;
  m.At(2, 2) = c;
  return m;
}

RenderMatrix RotationXMatrix(float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  RenderMatrix m;
  m.At(1, 1) = c;
  m.At(1, 2) = s;
  m.At(2, 1) = -s;
  m.At(2, 2) = c;
  return m;
}

namespace {

void Normalize(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector, such as eye equal to at, is left at zero rather than divided by zero.
  if (length <= 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

RenderMatrix LookAtMatrix(const float eye[3], const float at[3], const float up[3]) {
  float zaxis[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  Normalize(zaxis);
  float xaxis[3];
  // up x z gives the view's right axis. z x x is already unit length, so yaxis needs no Normalize.
  Cross(up, zaxis, xaxis);
  Normalize(xaxis);
  float yaxis[3];
  Cross(zaxis, xaxis, yaxis);
  RenderMatrix m;
  for (int i = 0; i < 3; ++i) {
    m.At(i, 0) = xaxis[i];
    m.At(i, 1) = yaxis[i];
    m.At(i, 2) = zaxis[i];
    m.At(i, 3) = 0.0f;
  }
  // These rows move the eye to the origin of view space.
  m.At(3, 0) = -Dot(xaxis, eye);
  m.At(3, 1) = -Dot(yaxis, eye);
  m.At(3, 2) = -Dot(zaxis, eye);
  m.At(3, 3) = 1.0f;
  return m;
}

RenderMatrix PerspectiveMatrix(float fieldOfViewY, float aspect, float nearPlane, float farPlane) {
  const float yScale = 1.0f / std::tan(fieldOfViewY / 2.0f);
  const float xScale = yScale / aspect;
  RenderMatrix m;
  m.At(0, 0) = xScale;
  m.At(1, 1) = yScale;
  // Depth z becomes (z·f − n·f)/(f − n), with w = z. With near 1 and far 101, z = 101 gives 101,
  // and 101 / 101 = 1; z = 1 gives 0.
  m.At(2, 2) = farPlane / (farPlane - nearPlane);
  m.At(2, 3) = 1.0f;
  m.At(3, 2) = -nearPlane * farPlane / (farPlane - nearPlane);
  m.At(3, 3) = 0.0f;
  return m;
}

void TransformPoint(const RenderMatrix& m, const float point[3], float out[4]) {
  for (int column = 0; column < 4; ++column) {
    // No divide by w is made, so the caller gets the homogeneous x, y, z, w.
    out[column] = point[0] * m.At(0, column) + point[1] * m.At(1, column) + point[2] * m.At(2, column) +
                  m.At(3, column);
  }
}
