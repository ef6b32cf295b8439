/*
 * Checks the render matrix helpers by passing points through TransformPoint, which writes four
 * homogeneous components. The perspective matrix maps near to depth 0 and far to 1, keeps view z
 * in w, and puts the top of the field of view at y = 1. LookAtMatrix moves the eye to the origin
 * facing +z, and MultiplyMatrices applies its left operand first.
 */
#include "platform/view_matrices.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ViewMatrices, PerspectiveMapsNearToZeroAndFarToOne) {
  const RenderMatrix p = PerspectiveMatrix(0.785398163f, 4.0f / 3.0f, 1.0f, 100.0f);
  const struct {
    float viewZ;
    float depth;
  } cases[] = {{1.0f, 0.0f}, {100.0f, 1.0f}, {2.0f, 100.0f / 99.0f * 0.5f}};
  for (const auto& c : cases) {
    const float point[3] = {0.0f, 0.0f, c.viewZ};
    float out[4];
    TransformPoint(p, point, out);
    EXPECT_FLOAT_EQ(out[3], c.viewZ);
    EXPECT_NEAR(out[2] / out[3], c.depth, 1e-6f) << c.viewZ;
  }
  // The top of the field of view lands on y = 1.
  const float top[3] = {0.0f, std::tan(0.785398163f / 2.0f) * 10.0f, 10.0f};
  float out[4];
  TransformPoint(p, top, out);
  EXPECT_NEAR(out[1] / out[3], 1.0f, 1e-6f);
}

TEST(ViewMatrices, LookAtPutsTheEyeAtTheOriginLookingAlongZ) {
  const float eye[3] = {0.0f, 2.5f, -5.0f};
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  const RenderMatrix view = LookAtMatrix(eye, at, up);
  float out[4];
  TransformPoint(view, eye, out);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  EXPECT_NEAR(out[2], 0.0f, 1e-6f);
  TransformPoint(view, at, out);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0f, 1e-6f);
  // The target lies straight ahead at the eye's distance, sqrt(2.5² + 5²) ≈ 5.59.
  EXPECT_NEAR(out[2], std::sqrt(2.5f * 2.5f + 25.0f), 1e-5f);
  // Left-handed: +x of the world stays on the right.
  const float right[3] = {1.0f, 0.0f, 0.0f};
  TransformPoint(view, right, out);
  EXPECT_NEAR(out[0], 1.0f, 1e-6f);
}

TEST(ViewMatrices, ProductAppliesTheLeftMatrixFirst) {
  const RenderMatrix m = MultiplyMatrices(ScalingMatrix(2.0f, 2.0f, 2.0f), TranslationMatrix(1.0f, 0.0f, 0.0f));
  const float point[3] = {1.0f, 1.0f, 1.0f};
  float out[4];
  TransformPoint(m, point, out);
  // Scaling comes first, then the translation: (1, 1, 1) goes to (2, 2, 2) and then to (3, 2, 2).
  EXPECT_FLOAT_EQ(out[0], 3.0f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  const RenderMatrix r = RotationYMatrix(1.5707963f);
  const float z[3] = {0.0f, 0.0f, 1.0f};
  TransformPoint(r, z, out);
  EXPECT_NEAR(out[0], 1.0f, 1e-6f);  // a quarter turn about y takes +z to +x
}
