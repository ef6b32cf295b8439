/*
 * Checks the left-handed perspective and look-at matrices and the order of a matrix product.
 * Points are pushed through them with the local Transform, which keeps w, so each test can check w
 * and divide by it itself.
 */
#include "base/view_transforms.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/matrix4.h"
#include "base/vector3.h"

namespace {

// x, y, z, w of the point (w = 1) taken through m.
void Transform(const Matrix4& m, const Vector3& p, float out[4]) {
  // A row vector with w = 1 times m: the fourth row adds the translation, and w is left undivided.
  out[0] = p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41;
  out[1] = p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42;
  out[2] = p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43;
  out[3] = p.x * m.m14 + p.y * m.m24 + p.z * m.m34 + m.m44;
}

}  // namespace

TEST(ViewTransforms, PerspectiveMapsNearToZeroAndFarToOne) {
  // The arguments are a field of view in radians, aspect 4/3, near 1 and far 100.
  const Matrix4 p = PerspectiveFovLH(0.785398163f, 4.0f / 3.0f, 1.0f, 100.0f);
  const struct {
    float viewZ;
    float depth;
  } cases[] = {{1.0f, 0.0f}, {100.0f, 1.0f}, {2.0f, 100.0f / 99.0f * 0.5f}};
  for (const auto& c : cases) {
    float out[4];
    Transform(p, Vector3(0.0f, 0.0f, c.viewZ), out);
    EXPECT_FLOAT_EQ(out[3], c.viewZ);
    EXPECT_NEAR(out[2] / out[3], c.depth, 1e-6f) << c.viewZ;
  }
  // The top of the field of view lands on y = 1.
  float out[4];
  // At view depth 10, a height of tan(fov/2)·10 is the top edge, so y/w must be 1.
  Transform(p, Vector3(0.0f, std::tan(0.785398163f / 2.0f) * 10.0f, 10.0f), out);
  EXPECT_NEAR(out[1] / out[3], 1.0f, 1e-6f);
}

TEST(ViewTransforms, LookAtPutsTheEyeAtTheOriginLookingAlongZ) {
  const Vector3 eye(0.0f, 2.5f, -5.0f), at(0.0f, 0.0f, 0.0f);
  // The eye looks from (0, 2.5, −5) at the origin, with y up.
  const Matrix4 view = LookAtLH(eye, at, Vector3(0.0f, 1.0f, 0.0f));
  float out[4];
  Transform(view, eye, out);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2], 0.0f, 1e-6f);
  Transform(view, at, out);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  // The target lies straight ahead at the eye's distance, sqrt(2.5² + 5²) ≈ 5.59.
  EXPECT_NEAR(out[2], std::sqrt(2.5f * 2.5f + 25.0f), 1e-5f);
  // Left-handed: +x of the world stays on the right.
  Transform(view, Vector3(1.0f, 0.0f, 0.0f), out);
  EXPECT_NEAR(out[0], 1.0f, 1e-6f);
}

TEST(ViewTransforms, ProductAppliesTheLeftMatrixFirst) {
  // (1,1,1) is scaled to (2,2,2) first and then moved by (1,0,0), giving (3,2,2).
  const Matrix4 m = Matrix4().Scale(Vector3(2.0f, 2.0f, 2.0f)) * Matrix4::Translation(Vector3(1.0f, 0.0f, 0.0f));
  float out[4];
  Transform(m, Vector3(1.0f, 1.0f, 1.0f), out);
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  // This matches matrix_test, where Y turns z toward x.
  Transform(Matrix4().RotateY(1.5707963f), Vector3(0.0f, 0.0f, 1.0f), out);
  EXPECT_NEAR(out[0], 1.0f, 1e-6f);  // a quarter turn about y takes +z to +x
}
