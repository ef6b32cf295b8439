// Matrix3 products, inverse and rotations.
#include "base/matrix3.h"

#include "base/matrix4.h"
#include "base/quaternion.h"
#include "base/scalar_math.h"
#include "base/vector3.h"

namespace {

// These are the elementary rotations listed in matrix4.h, with each cos and sin computed once;
// with row vectors, v × RotationX(a) turns y toward z.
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

// Multiplying the identity on the right by X, then Y, then Z yields Rx × Ry × Rz, with degrees
// turned into radians first.
Matrix3 Matrix3::FromEulerDegrees(float ax, float ay, float az) {
  return Identity()
      .RotateX(ax * kDegreesToRadians)
      .RotateY(ay * kDegreesToRadians)
      .RotateZ(az * kDegreesToRadians);
}

Matrix3 Matrix3::RotateX(float a) const { return Multiply(RotationX(a)); }
Matrix3 Matrix3::RotateY(float a) const { return Multiply(RotationY(a)); }
Matrix3 Matrix3::RotateZ(float a) const { return Multiply(RotationZ(a)); }

Matrix3 Matrix3::RotateAxis(const Vector3& axis, float a) const {
  // ToMatrix3 scales by 2/|q|², so a non-unit axis still gives a pure rotation.
  const float s = Sin(a * 0.5f);
  return Multiply(Quaternion(axis.x * s, axis.y * s, axis.z * s, Cos(a * 0.5f)).ToMatrix3());
}
