/*
 * Checks the matrix types against hand-worked results: which way each elementary rotation turns,
 * the Euler order, inverses including singular ones, transposes and addition. Points go through
 * TransformCoord or TransformByMatrix3 as row vectors, which is why a chain built left to right
 * applies its left step first. Each table row has a name that SCOPED_TRACE attaches to any failure
 * inside the loop.
 */
#include <gtest/gtest.h>

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"

TEST(Matrix, ElementaryRotationsTurnTheWayTheTableSays) {
  const float quarter = kPi / 2;
  // In the chained row, (1,0,0) is first turned by RotateZ to (0,1,0) and then moved by (5,0,0),
  // giving (5,1,0).
  const struct {
    const char* name;
    Matrix4 m;
    Vector3 in, out;
  } cases[] = {
      {"X turns y toward z", Matrix4().RotateX(quarter), {0, 1, 0}, {0, 0, 1}},
      {"Y turns z toward x", Matrix4().RotateY(quarter), {0, 0, 1}, {1, 0, 0}},
      {"Y takes x to -z", Matrix4().RotateY(quarter), {1, 0, 0}, {0, 0, -1}},
      {"Z turns x toward y", Matrix4().RotateZ(quarter), {1, 0, 0}, {0, 1, 0}},
      {"axis Y equals RotateY", Matrix4().RotateAxis({0, 1, 0}, quarter), {1, 0, 0}, {0, 0, -1}},
      {"A × B applies A first", Matrix4().RotateZ(quarter).Translate({5, 0, 0}), {1, 0, 0}, {5, 1, 0}},
      {"scale", Matrix4().Scale({2, 3, 4}), {1, 1, 1}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.in.TransformCoord(c.m), c.out);
  }
  // Matrix3 and Matrix4 build the same rotations.
  ExpectNear(Matrix4::FromMatrix3(Matrix3().RotateX(0.3f).RotateY(0.5f).RotateZ(0.7f)),
             Matrix4().RotateX(0.3f).RotateY(0.5f).RotateZ(0.7f));
  // A rotation about the unit z axis must equal RotateZ by the same angle.
  ExpectNear(Matrix3().RotateAxis({0, 0, 1}, 0.9f), Matrix3().RotateZ(0.9f));
}

TEST(Matrix, EulerDegreesTurnAboutXThenYThenZ) {
  // The arguments are taken as X, Y and Z angles, applied in that order.
  const Matrix3 r = Matrix3::FromEulerDegrees(90, 90, 0);
  // (0, 1, 0): X takes it to (0, 0, 1), then Y takes that to (1, 0, 0).
  ExpectNear(Vector3(0, 1, 0).TransformByMatrix3(r), {1, 0, 0});
  ExpectNear(Matrix3::FromEulerDegrees(0, 90, 0), Matrix3().RotateY(90 * kDegreesToRadians));
}

TEST(Matrix, InversesAndSingularMatrices) {
  // m is symmetric and its determinant is 2·11 − 1·4 = 18, so it has an inverse.
  const Matrix3 m = Matrix3(2, 1, 0, 1, 3, 1, 0, 1, 4);
  ExpectNear(m.Multiply(m.Inverse()), Matrix3::Identity());
  // A matrix with determinant 0 inverts to the zero matrix rather than to infinities or NaN.
  // Diagonal(1,0,1) is such a matrix.
  EXPECT_EQ(Matrix3::Zero().Inverse(), Matrix3::Zero());
  EXPECT_EQ(Matrix3::Diagonal(1, 0, 1).Inverse(), Matrix3::Zero());

  // Rotation, a non-uniform scale and a translation together make Inverse undo all three. Both
  // product orders are checked.
  const Matrix4 a = Matrix4().RotateX(0.4f).RotateZ(1.1f).Scale({2, 3, 0.5f}).Translate({4, -5, 6});
  ExpectNear(a.Multiply(a.Inverse()), Matrix4::Identity());
  ExpectNear(a.Inverse().Multiply(a), Matrix4::Identity());
  EXPECT_EQ(Matrix4(false).Inverse(), Matrix4(false));

  const Matrix4 t = Matrix4().RotateY(0.3f).Translate({1, 2, 3});
  EXPECT_EQ(t.Transpose().Transpose(), t);
  // Translate leaves its x in m41; after transposing, that value sits in m14.
  EXPECT_EQ(t.Transpose().m14, 1.0f);
  // Only the upper-left 3×3 is kept, so the translation drops out.
  EXPECT_EQ(Matrix3::FromMatrix4(t), Matrix3().RotateY(0.3f));
  EXPECT_EQ(m.Add(m), Matrix3(4, 2, 0, 2, 6, 2, 0, 2, 8));
}
