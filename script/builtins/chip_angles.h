// The angles the scripts read from a chip's rotation matrix R (row vectors: the chip's local x, y and z
// axes in world coordinates are the rows of R), all in radians as doubles.
#pragma once

#include "base/matrix4.h"
#include "base/vector3.h"

struct EulerAngles {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// With m_rc the elements of R: y = atan2(m31, m33); x = atan2(m32 cos y, |m33|);
// z = atan2((m23 sin y - m21 cos y) cos x, m22).
EulerAngles EulerFromRotation(const Matrix4& r);

// The angle between world up and `axis` less pi/2: negative when the axis points above the horizon,
// 0 for a zero axis.
double TiltFromUp(const Vector3& axis);

// The heading of the chip's local z axis (the third row of R) made horizontal: the angle from world +z,
// positive toward +x, +pi exactly backwards, 0 when the axis is vertical.
double HeadingFromRotation(const Matrix4& r);

// The Euler angles of ra relative to rb: the steps above on ra × rb⁻¹. x and z take rb's transpose and
// y its general inverse; for rotations the two agree.
EulerAngles RelativeAngles(const Matrix4& ra, const Matrix4& rb);
