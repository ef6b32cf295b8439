/*
 * Checks Vector3 arithmetic, normalisation around its small-length threshold, transforms by
 * Matrix3 and Matrix4 (including division by w), removal of an axis component, and the angle
 * functions. Several cases pin down what happens on degenerate input — zero vectors, w = 0, tiny
 * axes, cosines rounded past ±1 — so that none of them produce NaN.
 */
#include "base/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"

TEST(Vector3, DefaultIsZeroAndBasicOperations) {
  EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
  const Vector3 a(1, 2, 3), b(4, 5, 6);
  // (2·6−3·5, 3·4−1·6, 1·5−2·4) = (−3, 6, −3).
  EXPECT_EQ(a.Cross(b), Vector3(-3, 6, -3));
  EXPECT_EQ(a.Add(b), Vector3(5, 7, 9));
  EXPECT_EQ(a.Sub(b), Vector3(-3, -3, -3));
  EXPECT_EQ(a.MulComponents(b), Vector3(4, 10, 18));
  EXPECT_EQ(a.Scale(2), Vector3(2, 4, 6));
  EXPECT_EQ(Vector3(2, 4, 8).Divide(2), Vector3(1, 2, 4));
  // MaxComponent picks the largest signed value, not the largest magnitude: −1 beats −3 and −7.
  EXPECT_EQ(Vector3(-1, 7, 3).MaxComponent(), 7.0f);
  EXPECT_EQ(Vector3(-1, -7, -3).MaxComponent(), -1.0f);
  Vector3 c = a;
  c += b;
  EXPECT_EQ(c, Vector3(5, 7, 9));
  // Dividing by 0.5 doubles each component.
  c /= 0.5f;
  EXPECT_EQ(c, Vector3(10, 14, 18));
  EXPECT_FLOAT_EQ(Vector3(3, 0, 4).Length(), 5.0f);
}

// Normalize scales even tiny vectors to unit length and turns the zero vector into 1e20 in each
// component. NormalizeSafe returns its input unchanged up to a length of 0.0001 inclusive.
TEST(Vector3, NormalizeAndItsDegenerateValues) {
  const struct {
    const char* name;
    Vector3 in;
    Vector3 normalize;
    Vector3 normalizeSafe;
  } cases[] = {
      {"zero", {0, 0, 0}, {1e20f, 1e20f, 1e20f}, {0, 0, 0}},
      {"3-4-5", {3, 0, 4}, {0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}},
      {"shorter than the threshold", {0, 0.00005f, 0}, {0, 1, 0}, {0, 0.00005f, 0}},
      {"at the threshold", {0, 0.0001f, 0}, {0, 1, 0}, {0, 0.0001f, 0}},
      {"above the threshold", {0, 0.0002f, 0}, {0, 1, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.in.Normalize(), c.normalize);
    // The tolerance is 1e-7 because the expected values here are as small as 0.00005.
    ExpectNear(c.in.NormalizeSafe(), c.normalizeSafe, 1e-7f);
  }
  // At exactly the threshold the vector comes back bit for bit, not rescaled.
  EXPECT_EQ(Vector3(0, 0.0001f, 0).NormalizeSafe(), Vector3(0, 0.0001f, 0));
}

TEST(Vector3, TransformCoordDividesByWUnlessZero) {
  Matrix4 translation = Matrix4::Translation({10, 20, 30});
  // The translation sits in the fourth row and is added to the point.
  EXPECT_EQ(Vector3(1, 2, 3).TransformCoord(translation), Vector3(11, 22, 33));

  Matrix4 projective;
  // With m44 still 1, w = 1·1 + 1 = 2, so (1,2,3) becomes (0.5, 1, 1.5).
  projective.m14 = 1.0f;  // w = x + 1
  ExpectNear(Vector3(1, 2, 3).TransformCoord(projective), {0.5f, 1, 1.5f});

  Matrix4 flat;
  flat.m44 = 0.0f;  // w = 0: the undivided result
  EXPECT_EQ(Vector3(1, 2, 3).TransformCoord(flat), Vector3(1, 2, 3));

  const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // As a row vector, (1,0,0) picks out the first row, (1,2,3). (1,1,1) gives the column sums 12,
  // 15 and 18.
  EXPECT_EQ(Vector3(1, 0, 0).TransformByMatrix3(m), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3(1, 1, 1).TransformByMatrix3(m), Vector3(12, 15, 18));
}

// An axis longer than the threshold is normalised first. A shorter one is used raw, so (1,1,1)
// loses (0,a,0)·a, leaving 1 − a² in y.
TEST(Vector3, RemoveAxisComponent) {
  const struct {
    const char* name;
    Vector3 v, axis, expected;
  } cases[] = {
      {"zero axis", {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
      {"perpendicular", {1, 0, 3}, {0, 5, 0}, {1, 0, 3}},
      {"long axis is normalised", {1, 1, 1}, {0, 2, 0}, {1, 0, 1}},
      {"short axis is used as it is", {1, 1, 1}, {0, 0.00005f, 0}, {1, 1 - 0.00005f * 0.00005f, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.v.RemoveAxisComponent(c.axis), c.expected, 1e-7f);
  }
}

// SignedAngleBetween takes its sign from the third argument, z. Antiparallel vectors give −pi, and
// a zero vector gives 0.
TEST(Vector3, Angles) {
  const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const struct {
    const char* name;
    Vector3 a, b;
    float angle, signedAboutZ;
  } cases[] = {
      {"right angle", x, y, kPi / 2, kPi / 2},
      {"right angle the other way", y, x, kPi / 2, -kPi / 2},
      {"parallel", x, x * 3, 0, 0},
      {"antiparallel: the sign is negative", x, -x, kPi, -kPi},
      {"zero vector", {0, 0, 0}, x, 0, 0},
      {"both zero", {0, 0, 0}, {0, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.a.AngleBetween(c.b), c.angle, 1e-6f);
    EXPECT_NEAR(c.a.SignedAngleBetween(c.b, z), c.signedAboutZ, 1e-6f);
  }
  // A cosine outside [-1, 1] gives pi or 0, never NaN.
  EXPECT_EQ(Vector3(2, 0, 0).AngleBetweenUnit({2, 0, 0}), 0.0f);
  EXPECT_EQ(Vector3(2, 0, 0).AngleBetweenUnit({-2, 0, 0}), kPi);
  EXPECT_NEAR(x.AngleBetweenUnit(y), kPi / 2, 1e-6f);
  // Normalised copies of the same vector often have a dot product a rounding step above 1.
  for (float t = 0.01f; t < 10.0f; t *= 1.37f) {
    const Vector3 v(t, 1.0f / t, 0.3f);
    const float angle = v.AngleBetween(v);
    EXPECT_FALSE(std::isnan(angle)) << "t = " << t;
    EXPECT_GE(angle, 0.0f) << "t = " << t;
    EXPECT_LT(angle, 1e-3f) << "t = " << t;
  }
}
