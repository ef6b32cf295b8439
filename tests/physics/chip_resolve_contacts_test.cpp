#include <gtest/gtest.h>

#include <cmath>

#include "physics/chip.h"
#include "base/random.h"
#include "physics/world.h"
#include "tests/physics/contact_fixture.h"
#include "tests/base/math_test_util.h"

namespace {

const Vector3 kUp(0, 1, 0);

// A land contact below the chip's centre (or wherever `point` says), with the surface's factors 1.
void AddLandContact(Chip& chip, World& world, const Vector3& point, float depth, float spinDamping = 0) {
  chip.AddContact(point, kUp, depth, world.landChip, 1.0f, 1.0f, spinDamping);
}

void SetVelocity(Chip& chip, const Vector3& v) {
  chip.velocity = v;
  chip.momentum = v * chip.mass;
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A ball falling at 2 m/s onto the land, 5 cm deep: j = s² vn (|depth| + 1) / K with s = 1, vn = -2 and
// K = 1 / m (the arm is along the normal), so j = -2.1 m, and the impulse is -(1 + 0.4 × 1) j = 2.94 m.
TEST(ChipResolveContacts, BallBouncesOffTheLandByHand) {
  auto world = MakeLandWorld();
  Chip* ball = AddBallAt(*world, 1.0f, {0, 0.45f, 0});
  const float m = ball->mass;
  SetVelocity(*ball, {0, -2, 0});
  AddLandContact(*ball, *world, {0, 0, 0}, -0.05f);
  const std::uint64_t draws = RandomDrawCount();

  ball->ResolveContacts();

  ExpectNear(ball->momentum, {0, 0.94f * m, 0}, 1e-3f);
  ExpectNear(ball->angularMomentum, {}, 1e-6f);
  ExpectNear(ball->contacts[0].normalImpulse, {0, 2.94f * m, 0}, 1e-3f);
  ExpectNear(ball->contacts[0].frictionImpulse, {}, 1e-6f);
  EXPECT_NEAR(ball->largestImpulse, 2.1f * m, 1e-3f);
  // A ball is pushed out by its whole penetration.
  ExpectNear(ball->pushOut, {0, 0.05f, 0});
  // It sticks (nothing slides), so nothing is drawn.
  EXPECT_EQ(RandomDrawCount(), draws);
}

// The bounce takes the product of both bodies' restitutions: the same fall as above, the land's and
// the ball's restitution varied, normal impulse -(1 + e_ball × e_land) j with j = -2.1 m.
TEST(ChipResolveContacts, RestitutionIsTheProductOfBoth) {
  const struct {
    double ball, land;
    float factor;  // 1 + the product
  } cases[] = {
      {0.4, 1.0, 1.4f}, {0.4, 0.5, 1.2f}, {0.8, 0.25, 1.2f}, {0.0, 0.5, 1.0f}, {0.5, 0.0, 1.0f}, {1.0, 1.0, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ball " << c.ball << ", land " << c.land);
    auto world = MakeLandWorld();
    world->landChip->restitution = static_cast<float>(c.land);
    Chip* ball = AddBallAt(*world, 1.0f, {0, 0.45f, 0});
    ball->restitution = static_cast<float>(c.ball);
    const float m = ball->mass;
    SetVelocity(*ball, {0, -2, 0});
    AddLandContact(*ball, *world, {0, 0, 0}, -0.05f);

    ball->ResolveContacts();

    ExpectNear(ball->contacts[0].normalImpulse, {0, c.factor * 2.1f * m, 0}, 1e-3f);
    ExpectNear(ball->momentum, {0, (c.factor * 2.1f - 2) * m, 0}, 1e-3f);
    EXPECT_NEAR(ball->largestImpulse, 2.1f * m, 1e-3f);  // measured before the bounce
  }
}

// A panel (mass 25.2, inertia 0.777 about x and z) sliding at 3 m/s and sinking at 1 m/s, touching the
// land 1 cm deep at its +x edge (arm r = (0.3, 0, 0)), restitution 0.5, friction 0.5:
//   K = 1/25.2 + 0.09/0.777 = 0.1555127; j = -1.01 / K = -6.494648; normal impulse 1.5 × 6.494648.
//   Sliding (0.5 × 6.494648 < |jt| = 3 / K = 19.29103): Fs = -1.44 × 6.494648 = -9.352294 along x.
//   The rolling term takes 0.3 × 1.2 × 6.494648 = 2.338073 from the spin about z that the normal
//   impulse gave (0.3 × 9.741972 = 2.922592).
TEST(ChipResolveContacts, SlidingPanelByHand) {
  auto world = MakeLandWorld();
  Chip* panel = AddPanelAt(*world, {0, 0, 0});
  panel->restitution = 0.5f;
  panel->friction = 0.5f;
  SetVelocity(*panel, {3, -1, 0});
  AddLandContact(*panel, *world, {0.3f, 0, 0}, -0.01f);
  const std::uint64_t draws = RandomDrawCount();

  panel->ResolveContacts();

  ExpectNear(panel->momentum, {75.6f - 9.352294f, -25.2f + 9.741972f, 0}, 2e-4f);
  ExpectNear(panel->angularMomentum, {0, 0, 2.922592f - 2.338073f}, 2e-4f);
  ExpectNear(panel->contacts[0].normalImpulse, {0, 9.741972f, 0}, 2e-4f);
  ExpectNear(panel->contacts[0].frictionImpulse, {1.2f * -9.352294f, 0, 0}, 2e-4f);
  EXPECT_NEAR(panel->largestImpulse, 6.494648f, 1e-4f);
  // Only the normal and friction impulses count in the frame's sums; the rolling term does not.
  ExpectNear(panel->impulseSum, {-9.352294f, 9.741972f, 0}, 2e-4f);
  // Half the deepest penetration for a chip.
  ExpectNear(panel->pushOut, {0, 0.005f, 0});
  // A sliding contact draws one number; this one is too slow and too light to raise dust.
  EXPECT_EQ(RandomDrawCount(), draws + 1);
}

TEST(ChipResolveContacts, WheelsLoseSpinToTheSurface) {
  const struct {
    const char* name;
    ChipType type;
    float spinDamping;
    float kept;  // share of the spin about x that is kept
  } cases[] = {
      {"wheel on damping land", ChipType::kWheel, 0.1f, 0.9f},
      {"RLW on damping land", ChipType::kRlw, 0.25f, 0.75f},
      {"wheel on plain land", ChipType::kWheel, 0.0f, 1.0f},
      {"panel on damping land", ChipType::kChip, 0.1f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* wheel = AddUprightWheel(*world, {0, 0.29f, 0});
    wheel->type = c.type;
    SetVelocity(*wheel, {0, -1, 0});
    wheel->angularMomentum = {10, 0, 0};
    // At the wheel's centre, so that neither the spin nor the friction has an arm.
    AddLandContact(*wheel, *world, wheel->position, -0.01f, c.spinDamping);

    wheel->ResolveContacts();

    EXPECT_NEAR(wheel->angularMomentum.x, 10.0f * c.kept, 1e-4f);
    EXPECT_NEAR(wheel->angularImpulseSum.x, 10.0f * (c.kept - 1.0f), 1e-4f);
  }
}

TEST(ChipResolveContacts, ContactsThatGiveNoImpulse) {
  const struct {
    const char* name;
    bool fixed;
    Vector3 velocity;
    float depths[2];
    Vector3 pushOut;
  } cases[] = {
      // Leaving the land: no impulse, but the deepest contact still pushes the chip out.
      {"separating", false, {0, 1, 0}, {-0.02f, -0.04f}, {0, 0.02f, 0}},
      {"resting exactly on the surface", false, {0, -1, 0}, {0, 0}, {}},
      {"fixed body", true, {0, -1, 0}, {-0.02f, -0.04f}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* panel = AddPanelAt(*world, {0, 0, 0});
    panel->fixed = c.fixed ? 1 : 0;
    SetVelocity(*panel, c.velocity);
    for (float depth : c.depths) AddLandContact(*panel, *world, {0.3f, 0, 0}, depth);
    const Vector3 momentum = panel->momentum;
    panel->position = {0, 1, 0};  // moved since the matrices were made

    panel->ResolveContacts();

    ExpectNear(panel->momentum, momentum, 0);
    ExpectNear(panel->angularMomentum, {}, 0);
    ExpectNear(panel->pushOut, c.pushOut);
    // A fixed body only gets its drawing transform refreshed.
    if (c.fixed) ExpectNear(panel->worldMatrix, Matrix4::Translation({0, 1, 0}), 0);
  }
}

TEST(ChipResolveContacts, EqualContactsShareTheImpulse) {
  // Two contacts as deep as one give each a share of 0.5, so each a quarter of the single impulse.
  Vector3 gained[2];
  for (int contacts = 1; contacts <= 2; ++contacts) {
    auto world = MakeLandWorld();
    Chip* ball = AddBallAt(*world, 1.0f, {0, 0.45f, 0});
    SetVelocity(*ball, {0, -2, 0});
    for (int k = 0; k < contacts; ++k) AddLandContact(*ball, *world, {0, 0, 0}, -0.05f);
    const Vector3 before = ball->momentum;
    ball->ResolveContacts();
    gained[contacts - 1] = ball->momentum - before;
  }
  ExpectNear(gained[1], gained[0] * 0.5f, 1e-3f);
}

TEST(ChipResolveContacts, BallsWithoutPositiveMassGetNoImpulse) {
  const struct {
    const char* name;
    float diameter;
    float density;
  } cases[] = {
      {"zero size", 0.0f, 1000.0f},
      {"zero density", 1.0f, 0.0f},
      {"negative density", 1.0f, -1000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* ball = AddBallAt(*world, c.diameter, {0, 0.45f, 0});
    ball->density = c.density;
    ball->Reset();
    ball->position = {0, 0.45f, 0};
    ball->UpdateMatrices();
    SetVelocity(*ball, {1, -2, 0});
    const Vector3 momentum = ball->momentum;
    AddLandContact(*ball, *world, {0, 0, 0}, -0.05f);

    ball->ResolveContacts();

    ExpectNear(ball->momentum, momentum, 0);
    EXPECT_TRUE(IsFinite(ball->angularMomentum));
    EXPECT_TRUE(IsFinite(ball->pushOut));
    EXPECT_EQ(ball->largestImpulse, 0.0f);
  }
}

TEST(ChipResolveContacts, FirstEntrySumsItsFrictionOverTheFrame) {
  auto world = MakeLandWorld();
  Chip* panel = AddPanelAt(*world, {0, 0, 0});
  panel->friction = 0.5f;
  SetVelocity(*panel, {3, -1, 0});
  AddLandContact(*panel, *world, {0.3f, 0, 0}, -0.01f);
  AddLandContact(*panel, *world, {-0.3f, 0, 0}, -0.01f);

  panel->ResolveContacts();
  const Vector3 first = panel->contacts[0].frictionImpulse;
  const Vector3 second = panel->contacts[1].frictionImpulse;
  // The next sub-step finds the same contacts, while the chip still moves as before.
  panel->ResolveContacts();

  ExpectNear(panel->contacts[0].frictionImpulse, first * 2.0f, 1e-4f);
  ExpectNear(panel->contacts[1].frictionImpulse, second, 1e-4f);
}

// Every sliding contact draws one number; a second, and the dust particle's own for its size, only
// when the chip is faster (in whole m/s) than the first draw modulo 100 and the slide is hard enough.
TEST(ChipResolveContacts, DustDrawsInOrder) {
  const struct {
    const char* name;
    float density;      // of a ball of diameter 0.1 (mass 0.5236 at density 1000)
    Vector3 velocity;
    int draws;
    int particles;
  } cases[] = {
      {"sticking", 1000, {0, -1, 0}, 0, 0},
      {"hard slide slower than 1 m/s", 1000000, {0.5f, -0.5f, 0}, 1, 0},
      {"fast light slide", 10, {100, -1, 0}, 1, 0},
      {"fast hard slide", 1000, {100, -1, 0}, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* ball = AddBallAt(*world, 0.1f, {0, 0.045f, 0});
    ball->density = c.density;
    ball->Reset();
    ball->position = {0, 0.045f, 0};
    ball->UpdateMatrices();
    SetVelocity(*ball, c.velocity);
    const Vector3 point(0, -0.005f, 0);
    AddLandContact(*ball, *world, point, -0.05f);
    world->pools.dust.Empty();

    // The numbers the resolution will meet.
    SeedRandom(7);
    Rand();
    const int spread = Rand() % 100;
    const int size = Rand() % 100;
    SeedRandom(7);
    const std::uint64_t draws = RandomDrawCount();

    ball->ResolveContacts();

    EXPECT_EQ(RandomDrawCount() - draws, static_cast<std::uint64_t>(c.draws));
    EXPECT_EQ(world->pools.dust.next, c.particles);
    if (c.particles == 0) continue;
    // Sliding along x: jt = -100 m, j = 1.05 m (K = 1/m, 5 cm deep), G = 1.2 × 0.6 (the ball's second
    // friction factor).
    const float m = ball->mass;
    const float g = 1.2f * 0.6f;
    const float measure = std::fabs(-100.0f * m - 0.6f * g * 1.05f * m);
    const Particle& dust = world->pools.dust.records[0];
    ExpectNear(dust.position, point);
    EXPECT_NEAR(dust.life, 0.0002f * static_cast<float>(spread) + 0.01f * (measure - 30.0f) - 0.01f, 5e-5f);
    EXPECT_NEAR(dust.size, 0.4f + 0.08f * (0.04f * static_cast<float>(size) - 2.0f), 1e-5f);
    // At most 0.1 m per frame, along the slide and slightly upward.
    EXPECT_NEAR(dust.velocity.Length(), 0.1f, 1e-5f);
    EXPECT_GT(dust.velocity.x, 0.0f);
    EXPECT_GT(dust.velocity.y, 0.0f);
    EXPECT_EQ(dust.growth, 0.08f);
    EXPECT_EQ(dust.decay, 0.04f);
  }
}
