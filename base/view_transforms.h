// The camera matrices of the drawing, in the row-vector, left-handed convention of Matrix4: view space
// looks along +z with y up, and the projection maps view depth near..far to 0..1 with w = view depth.
#pragma once

#include "base/matrix4.h"
#include "base/vector3.h"

// The view from `eye` toward `at` with `up` as the upward direction. Degenerate input (eye on at, up
// along the view) gives zero axes rather than infinities.
Matrix4 LookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);

// Perspective with the vertical field of view `fieldOfViewY` (radians), aspect = width / height.
Matrix4 PerspectiveFovLH(float fieldOfViewY, float aspect, float nearPlane, float farPlane);
