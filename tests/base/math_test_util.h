// Comparisons of the physics value types for the tests.
#pragma once

#include <gtest/gtest.h>

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/quaternion.h"
#include "base/vector3.h"

// Each axis is checked on its own, so a failure names the component that differs. The default
// tolerance of 1e-5 suits values of about unit size.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The raw components are compared, so q and -q count as different here even though both stand for
// the same rotation.
inline void ExpectNear(const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void ExpectNear(const Matrix3& a, const Matrix3& b, float tolerance = 1e-5f) {
  // The elements are read as one float array starting at m11, which relies on the nine fields
  // lying next to each other in memory. The index printed with a failure counts from 0 in that
  // order.
  const float* x = &a.m11;
  const float* y = &b.m11;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(x[i], y[i], tolerance) << "element " << i;
}

// This is the same walk as for Matrix3, over all sixteen elements of a Matrix4.
inline void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
  const float* x = &a.m11;
  const float* y = &b.m11;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(x[i], y[i], tolerance) << "element " << i;
}
