#include <gtest/gtest.h>

#include <cmath>

#include "physics/chip.h"
#include "base/random.h"
#include "physics/water.h"
#include "physics/world.h"
#include "tests/base/math_test_util.h"

namespace {

constexpr float kDt = 1.0f / 300.0f;

class AirWater : public testing::Test {
 protected:
  AirWater() : world(1.0f / 30.0f, 10) {
    world.dt = kDt;
  }

  // A chip of the world at rest at `position` (identity rotation: its face looks along y).
  Chip Make(CollisionShape shape, float sx, float sy, float sz, const Vector3& position) {
    Chip chip(shape, false, sx, sy, sz);
    chip.world = &world;
    chip.position = position;
    return chip;
  }

  // Applies the forces and returns the impulse, checking that it was applied and recorded.
  Vector3 Apply(Chip& chip) {
    const Vector3 before = chip.momentum;
    chip.ApplyAirAndWater();
    ExpectNear(chip.momentum - before, chip.externalImpulse, 1e-6f);
    return chip.externalImpulse;
  }

  World world;
};

// The air's face-drag factor of a face meeting the air head-on: D × speed² × sx × sz × 1.225 × 0.5 × 30.
float AirFaceDrag(float drag, float speed, float sx, float sz) {
  return drag * speed * speed * sx * sz * 1.225f * 0.5f * 30.0f * kDt;
}

}  // namespace

TEST_F(AirWater, NothingWhenTheAirRegulationIsOffOrForACowl) {
  Chip chip = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel, 0});
  chip.velocity = {0, -5, 0};
  chip.angularMomentum = {1, 2, 3};
  world.regulation.air = 0;
  const std::uint64_t draws = RandomDrawCount();
  EXPECT_EQ(Apply(chip), Vector3());
  EXPECT_EQ(chip.angularMomentum, Vector3(1, 2, 3));
  world.regulation.air = 1;
  chip.bodyKind = BodyKind::kCowl;
  EXPECT_EQ(Apply(chip), Vector3());
  EXPECT_EQ(RandomDrawCount(), draws);
  EXPECT_EQ(world.pools.splash.next, 0);
}

TEST_F(AirWater, FlatPanelInTheAir) {
  const float sx = 1.0f, sz = 2.0f;
  const struct {
    const char* name;
    float height;
    Vector3 velocity, wind, expected;
  } cases[] = {
      // Falling flat: the whole face meets the air; reversed face, so the drag points up.
      {"falling flat", 10, {0, -5, 0}, {}, {0, AirFaceDrag(1, 5, sx, sz), 0}},
      {"rising flat", 10, {0, 5, 0}, {}, {0, -AirFaceDrag(1, 5, sx, sz), 0}},
      // Edge-on the cosine is 0: no face drag.
      {"edge-on", 10, {5, 0, 0}, {}, {0, 0, 0}},
      // Slower than 1 m/s: the slow drag -2 D m dt (v - wind) as well.
      {"slow, edge-on", 10, {0.5f, 0, 0}, {}, {-2 * 1000 * 0.2f * 2 * kDt * 0.5f, 0, 0}},
      // Wind from below on a still panel: the relative motion decides.
      {"still in an up-wind", 10, {}, {0, 4, 0}, {0, AirFaceDrag(1, 4, sx, sz) + 2 * 400 * kDt * 4, 0}},
      // Above 10300 m there is no air.
      {"beyond the air", 10400, {0, -50, 0}, {}, {0, 0, 0}},
      // Half the air density factor's square root at 5300 m: a = 0.5, A = 0.25.
      {"thin air", 5300, {0, -5, 0}, {}, {0, 0.25f * AirFaceDrag(1, 5, sx, sz), 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chip chip = Make(CollisionShape::kBox, sx, 0.2f, sz, {0, c.height, 0});
    chip.velocity = c.velocity;
    world.wind = c.wind;
    const Vector3 e = Apply(chip);
    ExpectNear(e, c.expected, 1e-4f * (1 + c.expected.Length()));
  }
}

TEST_F(AirWater, LiftNearTheWaterNeedsRelativeMotion) {
  // Falling flat 0.5 m above the water: lift on top of the face drag.
  Chip chip = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel + 0.5f, 0});
  chip.velocity = {0, -5, 0};
  const float lift = 1837.5f * 1 * (1 - 0.25f) * kDt * 25 * 1 * 1 * 1 * 1;
  EXPECT_NEAR(Apply(chip).y, lift + AirFaceDrag(1, 5, 1, 1), 1e-3f);

  // With the wind equal to the panel's velocity there is no relative motion: no lift, no drag, and
  // nothing far or undefined.
  Chip still = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel + 0.5f, 0});
  still.velocity = {0, -5, 0};
  world.wind = still.velocity;
  ExpectNear(Apply(still), {0, 0, 0});
}

TEST_F(AirWater, UnderWater) {
  const struct {
    const char* name;
    float depthBelow;
    bool gravity;
    Vector3 velocity;
  } cases[] = {
      {"exactly at the surface counts as under water", 0, true, {}},
      {"deeper, at rest", 5, true, {}},
      {"gravity off: drag but no buoyancy", 5, false, {0, 0, 2}},
      {"sinking", 5, true, {0, -2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chip chip = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel - c.depthBelow, 0});
    chip.velocity = c.velocity;
    chip.angularMomentum = {0, 10, 0};
    world.gravity = c.gravity ? Vector3(0, -9.807f, 0) : Vector3();
    const Vector3 e = Apply(chip);
    const float s = c.velocity.Length();
    Vector3 expected = world.gravity * (-1100 * chip.volume) * kDt;
    if (s > 0) {
      expected += c.velocity * (1 / s) * (-1.225f * s * s) * kDt;
      // Face drag with the face turned toward the motion (cosine |v.y| / s).
      const float cosine = std::fabs(c.velocity.y) / s;
      expected.y -= (c.velocity.y < 0 ? -1.f : 1.f) * s * s * cosine * 1.225f * 0.5f * 900 * kDt;
    }
    ExpectNear(e, expected, 1e-3f);
    EXPECT_FLOAT_EQ(chip.angularMomentum.y, 9.9f);
  }
}

TEST_F(AirWater, SplashesNeedSpeedAndTheSurfaceBand) {
  // Slower than 3 m/s: one draw, never a splash.
  Chip slow = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel + 0.2f, 0});
  slow.velocity = {2.9f, 0, 0};
  for (int i = 0; i < 50; ++i) {
    const std::uint64_t before = RandomDrawCount();
    slow.ApplyAirAndWater();
    EXPECT_EQ(RandomDrawCount() - before, 1u);
  }
  EXPECT_EQ(world.pools.splash.next, 0);

  // Faster than 201 m/s: a splash every time (chance, life, size: three draws).
  Chip fast = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel - 0.3f, 0});
  fast.velocity = {300, -6, 0};
  const std::uint64_t before = RandomDrawCount();
  fast.ApplyAirAndWater();
  EXPECT_EQ(RandomDrawCount() - before, 3u);
  ASSERT_EQ(world.pools.splash.next, 1);
  const Particle& p = world.pools.splash.records[0];
  ExpectNear(p.velocity, {3, 6 * 0.016666668f + 0.02f, 0});
  EXPECT_GE(p.life, 0.99f);
  EXPECT_LE(p.life, 1.01f);

  // Outside the band: no draw at all.
  Chip high = Make(CollisionShape::kBox, 1, 0.2f, 1, {0, g_WaterLevel + 0.31f, 0});
  high.velocity = {300, 0, 0};
  const std::uint64_t drawsHigh = RandomDrawCount();
  high.ApplyAirAndWater();
  EXPECT_EQ(RandomDrawCount(), drawsHigh);
}

TEST_F(AirWater, BalloonAndBall) {
  // A balloon JET of power 0 counts as a sphere of size 0.15, drag 0.1 and volume (4/3) pi 0.075^3.
  Chip balloon = Make(CollisionShape::kCylinder, 0.5f, 0.2f, 0.5f, {0, g_WaterLevel - 1, 0});
  balloon.type = ChipType::kJet;
  balloon.option = 1;
  const float volume = 4.0f / 3.0f * 3.1415927f * 0.075f * 0.075f * 0.075f;
  EXPECT_NEAR(Apply(balloon).y, 1100 * volume * 9.807f * kDt, 1e-7f);

  // In air, the sphere's coefficient (s / 36 + 5) / size / 30 with the relative direction.
  balloon.position.y = 50;
  balloon.velocity = {0, -2, 0};
  const float c = (2.0f / 36 + 5) / 0.15f / 30;
  const float drag = 0.1f * 4 * std::pow(c, 1.5f) * 0.15f * 0.15f * 1.225f * 0.5f * 30 * kDt;
  EXPECT_NEAR(Apply(balloon).y, drag, 1e-6f);

  // A ball without size gets no face drag and no undefined value.
  Chip ball = Make(CollisionShape::kSphere, 0, 0, 0, {0, 10, 0});
  ball.velocity = {0, -20, 0};
  const Vector3 e = Apply(ball);
  EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
}
