/*
 * Turns a chip's rotation matrix into the angles that scripts read: Euler angles, the tilt of an
 * axis from world up, the level heading, and the angles of one rotation relative to another.
 * RelativeAngles builds on EulerFromRotation twice; the other functions stand alone.
 */
#include "script/builtins/chip_angles.h"

#include <cmath>
#include <numbers>

EulerAngles EulerFromRotation(const Matrix4& r) {
  EulerAngles e;
  e.y = std::atan2(static_cast<double>(r.m31), static_cast<double>(r.m33));
  e.x = std::atan2(r.m32 * std::cos(e.y), std::fabs(static_cast<double>(r.m33)));
  e.z = std::atan2((r.m23 * std::sin(e.y) - r.m21 * std::cos(e.y)) * std::cos(e.x), static_cast<double>(r.m22));
  return e;
}

double TiltFromUp(const Vector3& axis) {
  // A horizontal axis is pi/2 from up, so a level axis reads 0.
  return static_cast<double>(Vector3{0.0f, 1.0f, 0.0f}.AngleBetween(axis)) - std::numbers::pi / 2.0;
}

double HeadingFromRotation(const Matrix4& r) {
  const Vector3 level{r.m31, 0.0f, r.m33};
  // SignedAngleBetween about world up counts the turn from +z toward +x as negative.
  return -static_cast<double>(level.SignedAngleBetween({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}));
}

EulerAngles RelativeAngles(const Matrix4& ra, const Matrix4& rb) {
  const EulerAngles byTranspose = EulerFromRotation(ra * rb.Transpose());
  const EulerAngles byInverse = EulerFromRotation(ra * rb.Inverse());
  return {byTranspose.x, byInverse.y, byTranspose.z};
}
