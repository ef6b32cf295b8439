#include "base/quaternion.h"

#include <gtest/gtest.h>

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"

TEST(Quaternion, NormalizeAndMultiply) {
  ExpectNear(Quaternion(0, 3, 0, 4).Normalize(), {0, 0.6f, 0, 0.8f});
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalize(), Quaternion(0, 0, 0, 0));
  // i ⊗ j = k, j ⊗ i = -k; the identity leaves a quaternion unchanged.
  const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0);
  EXPECT_EQ(i.Multiply(j), Quaternion(0, 0, 1, 0));
  EXPECT_EQ(j.Multiply(i), Quaternion(0, 0, -1, 0));
  EXPECT_EQ(Quaternion().Multiply(Quaternion(1, 2, 3, 4)), Quaternion(1, 2, 3, 4));
}

TEST(Quaternion, ToMatrixOfDegenerateAndScaledQuaternions) {
  EXPECT_EQ(Quaternion(0, 0, 0, 0).ToMatrix(), Matrix4::Identity());
  EXPECT_EQ(Quaternion(0, 0, 0, 2).ToMatrix(), Matrix4::Identity());
  // A scaled quaternion gives the same rotation as the unit one.
  const float s = Sin(0.35f), c = Cos(0.35f);
  ExpectNear(Quaternion(0, 3 * s, 0, 3 * c).ToMatrix3(), Matrix3().RotateY(0.7f));
}

// Rotations whose matrices take each branch of ToQuaternion: trace >= 0, then m11, m22 or m33 largest.
TEST(Quaternion, MatrixRoundTripThroughEveryBranch) {
  const struct {
    const char* name;
    Matrix3 rotation;
  } cases[] = {
      {"small turn (trace)", Matrix3().RotateX(0.3f).RotateY(0.2f)},
      {"half turn about X (m11)", Matrix3().RotateX(3.0f)},
      {"half turn about Y (m22)", Matrix3().RotateY(3.0f).RotateX(0.1f)},
      {"half turn about Z (m33)", Matrix3().RotateZ(3.0f).RotateY(0.1f)},
      {"about a slanted axis", Matrix3().RotateAxis(Vector3(1, 1, 1).Normalize(), 2.5f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Quaternion q = Matrix4::FromMatrix3(c.rotation).ToQuaternion();
    EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
    ExpectNear(q.ToMatrix3(), c.rotation);
  }
  EXPECT_EQ(Matrix4::Identity().ToQuaternion(), Quaternion(0, 0, 0, 1));
  EXPECT_EQ(Matrix4::FromMatrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1).ToQuaternion(), Quaternion(0, 1, 0, 0));
}

TEST(Quaternion, SlerpEndsAndDegenerateCases) {
  const Quaternion q1 = Matrix4().RotateY(0.4f).ToQuaternion();
  const Quaternion q2 = Matrix4().RotateX(1.2f).ToQuaternion();
  const Quaternion far(-q2.x, -q2.y, -q2.z, -q2.w);  // the same rotation, negative dot with q1
  ASSERT_GT(q1.Dot(q2), 0.0f);
  ExpectNear(q1.Slerp(q2, 0), q1);
  ExpectNear(q1.Slerp(q2, 1), q2);
  ExpectNear(q1.Slerp(far, 1), q2);  // d < 0 runs toward -far
  EXPECT_EQ(q1.Slerp(q1, 0.5f), q1);

  // Halfway lies on the great arc: equal angles to both ends.
  const Quaternion mid = q1.Slerp(q2, 0.5f);
  EXPECT_NEAR(mid.Dot(q1), mid.Dot(q2), 1e-5f);

  // A dot product that rounds above 1 (or below -1) must not give NaN.
  const Quaternion big(0, 0, 0, 1.0000001f);
  const Quaternion r = big.Slerp(Quaternion(0, 0, 0, 1.0000001f), 0.5f);
  EXPECT_EQ(r, big);
  const Quaternion opposite = big.Slerp(Quaternion(0, 0, 0, -1.0000001f), 0.5f);
  EXPECT_EQ(opposite, big);
}
