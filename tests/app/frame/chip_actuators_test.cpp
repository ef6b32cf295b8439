/*
 * Drives ActuateChips on chips in a gravity-free World and checks what each actuator leaves
 * behind: wheel and hub torques, arm recoil and shots, jet thrust and smoke, and the decay of
 * power on chips that came off. The fixture hangs children off a core chip with fixed joints or
 * axles, passes the chips in `chips_` with a Regulation, smoke pool, bullet list and FakeLand, and
 * reads forces back as impulse sums divided by dt. The random generator is seeded, so smoke draws
 * can be counted and replayed.
 */
#include "app/frame/chip_actuators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/scene/land_ray.h"
#include "model/model_chips.h"
#include "physics/bullet_list.h"
#include "physics/chip.h"
#include "physics/particle_list.h"
#include "base/random.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "tests/base/math_test_util.h"

namespace {

// About 1.6667, so POWER 600 gives a torque of about 1000 and POWER 900 a thrust of 1500.
constexpr float kF = 10.0f * 0.16666667f;  // the power scale of 10 sub-steps

// A land ray that answers one distance and remembers the last ray.
class FakeLand : public LandRay {
 public:
  // By default every ray misses, so a shot's range is kLandRayMiss unless a test gives a distance.
  explicit FakeLand(float distance = kLandRayMiss) : distance_(distance) {}
  float Distance(const Vector3& origin, const Vector3& direction) const override {
    ++calls;
    lastOrigin = origin;
    lastDirection = direction;
    return distance_;
  }
  // Mutable so that the const Distance can record each call for the shot tests to check.
  mutable int calls = 0;
  mutable Vector3 lastOrigin;
  mutable Vector3 lastDirection;

 private:
  float distance_;
};

// A record with life 0 is a free slot, so this counts only particles still alive.
int LiveCount(const ParticleList& list) {
  int n = 0;
  for (const Particle& p : list.records) n += p.life > 0.0f ? 1 : 0;
  return n;
}

// A core panel with whatever chips a test hangs below it, fixed joints, at rest, no gravity.
class ActuatorTest : public ::testing::Test {
 protected:
  // Gravity is cleared so that impulse sums come only from the actuators, and SeedRandom(0) makes
  // each test's random draws the same from run to run.
  ActuatorTest() : world_(1.0f / 30.0f, 10), smoke_(2000), bullets_(500) {
    world_.gravity = Vector3();
    core_ = Add(ChipType::kCore, BodyKind::kCore);
    SeedRandom(0);
  }

  // Reset runs after type and kind are set; the chip goes into `chips_`, which is the list Run
  // hands to ActuateChips.
  Chip* Add(ChipType type, BodyKind kind, CollisionShape shape = CollisionShape::kBox) {
    Chip* chip = world_.AddChip(shape, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
    chip->type = type;
    chip->bodyKind = kind;
    chip->Reset();
    chips_.push_back(chip);
    return chip;
  }

  // A child chip joined to `parent` by a fixed joint (an axle for wheels), so that it has a parent.
  Chip* AddChild(Chip* parent, ChipType type, BodyKind kind) {
    // Wheels and RLWs get a cylinder on an axle about the parent's y; any other kind is held by a
    // fixed joint, anchored 0.3 along z on the parent and -0.3 on the child.
    const bool wheel = kind == BodyKind::kWheel || kind == BodyKind::kRlw;
    Chip* chip = Add(type, kind, wheel ? CollisionShape::kCylinder : CollisionShape::kBox);
    const Vector3 anchor(0.0f, 0.0f, 0.3f);
    if (wheel)
      world_.ConnectAxle(parent, anchor, chip, -anchor, Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    else
      world_.ConnectFixed(parent, anchor, chip, -anchor, Vector3(1.0f, 0.0f, 0.0f), 0.0f);
    return chip;
  }

  float Run(const LandRay& land) {
    return ActuateChips(chips_, ActuatorContext{regulation_, smoke_, bullets_, land});
  }
  float Run() { return Run(land_); }

  // The torque a chip received in this frame, from its angular impulse.
  Vector3 Torque(const Chip& chip) const { return chip.angularImpulseSum * (1.0f / world_.dt); }
  Vector3 Force(const Chip& chip) const { return chip.impulseSum * (1.0f / world_.dt); }

  World world_;
  ParticleList smoke_;
  BulletList bullets_;
  Regulation regulation_;
  FakeLand land_;
  std::vector<Chip*> chips_;
  Chip* core_ = nullptr;
};

// The cases fit torque = POWER / (1 + spin / 100): 600 at rest, 300 at 100 rad/s, 150 at 300
// rad/s. Only a wheel, not an RLW, puts the opposite torque on its hub.
TEST_F(ActuatorTest, WheelTorqueFallsWithSpinAndOnlyAWheelTwistsItsHub) {
  struct Case {
    const char* name;
    BodyKind kind;
    float power;
    float spin;  // rad/s
    bool torqueOn;
    float expectedTorque;  // about the axle
    bool hubTwisted;
  };
  const Case cases[] = {
      {"wheel standing", BodyKind::kWheel, 600.0f, 0.0f, true, 600.0f * kF, true},
      {"wheel at 100 rad/s gives half", BodyKind::kWheel, 600.0f, 100.0f, true, 300.0f * kF, true},
      {"wheel at 300 rad/s gives a quarter", BodyKind::kWheel, 600.0f, 300.0f, true, 150.0f * kF, true},
      {"backwards", BodyKind::kWheel, -600.0f, 100.0f, true, -300.0f * kF, true},
      {"rlw turns alike", BodyKind::kRlw, 600.0f, 100.0f, true, 300.0f * kF, false},
      {"torque setting off", BodyKind::kWheel, 600.0f, 0.0f, false, 0.0f, false},
      {"no power", BodyKind::kWheel, 0.0f, 0.0f, true, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per case, so impulses from one case never add to the next.
    World world(1.0f / 30.0f, 10);
    Chip* core = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
    Chip* wheel = world.AddChip(CollisionShape::kCylinder, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
    wheel->type = c.kind == BodyKind::kWheel ? ChipType::kWheel : ChipType::kRlw;
    wheel->bodyKind = c.kind;
    ASSERT_NE(world.ConnectAxle(core, Vector3(0, 0, 0.3f), wheel, Vector3(0, 0, -0.3f), Vector3(0, 1, 0), 0),
              nullptr);
    // Lay the wheel on its side so that its axle (local y) points along world -x.
    wheel->rotation = Matrix4::Identity().RotateZ(std::numbers::pi_v<float> / 2.0f);
    wheel->angularVelocity = Vector3(0.0f, 0.0f, c.spin);
    wheel->power = c.power;
    Regulation regulation;
    regulation.wheelTorque = c.torqueOn ? 1 : 0;
    Chip* const chips[] = {core, wheel};
    const float total = ActuateChips(chips, ActuatorContext{regulation, smoke_, bullets_, land_});

    // The expected axle is computed from the same rotation, so the check follows whatever
    // direction TransformCoord gives.
    const Vector3 axle = Vector3(0.0f, 1.0f, 0.0f).TransformCoord(wheel->rotation);
    ExpectNear(wheel->angularImpulseSum * (1.0f / world.dt), axle * c.expectedTorque, 1e-2f);
    ExpectNear(core->angularImpulseSum * (1.0f / world.dt), c.hubTwisted ? -axle * c.expectedTorque : Vector3(),
               1e-2f);
    // The total counts the size of the torque, so the backwards case adds +300·kF.
    EXPECT_NEAR(total, std::fabs(c.expectedTorque), 1e-3f);
  }
}

// Per the cases, an arm fires only with a maximum above 0, energy at or above it and POWER at or
// above it; firing leaves the energy at -5000, and the total is kF times the maximum, not the
// POWER (10000·kF in the overcharged case).
TEST_F(ActuatorTest, AnArmFiresOnlyWhenChargedAndPoweredToItsCharge) {
  struct Case {
    const char* name;
    float charge;  // maximum energy
    float energy;
    float power;
    bool fires;
  };
  const Case cases[] = {
      {"full charge, power equal", 250000.0f, 250000.0f, 250000.0f, true},
      {"overcharged, more power", 10000.0f, 12000.0f, 20000.0f, true},
      {"power below the charge never fires", 250000.0f, 1e9f, 249999.0f, false},
      {"not yet charged", 250000.0f, 249000.0f, 250000.0f, false},
      {"no maximum energy", 0.0f, 0.0f, 100.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chip* arm = AddChild(core_, ChipType::kArm, BodyKind::kArm);
    arm->armEnergyMax = c.charge;
    arm->armEnergy = c.energy;
    arm->power = c.power;
    bullets_.Empty();
    const float total = Run();
    EXPECT_EQ(bullets_.next, c.fires ? 1 : 0);
    EXPECT_EQ(arm->armEnergy, c.fires ? -5000.0f : c.energy);
    EXPECT_NEAR(total, c.fires ? kF * c.charge : 0.0f, 1e-2f);
    // Takes the arm out of the list Run actuates, so the next case acts on its own new arm only;
    // the old one stays in the world.
    chips_.pop_back();
  }
}

// Directions 0 to 3 pick local +z, +x, -z, -x, and 7 falls back to +z like 0. The arm is pushed
// back along the shot with energy × kF, and the shot moves d × 10 per frame plus the arm's
// velocity over 30 frames (3 / 30 = 0.1 along x).
TEST_F(ActuatorTest, AShotGoesAlongTheArmsSideAndBurstsOnTheLand) {
  struct Case {
    std::int32_t direction;
    Vector3 local;
  };
  const Case cases[] = {{0, {0, 0, 1}}, {1, {1, 0, 0}}, {2, {0, 0, -1}}, {3, {-1, 0, 0}}, {7, {0, 0, 1}}};
  const FakeLand land(42.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Chip* arm = AddChild(core_, ChipType::kArm, BodyKind::kArm);
    arm->rotation = Matrix4::Identity().RotateY(std::numbers::pi_v<float> / 2.0f);
    arm->position = Vector3(1.0f, 2.0f, 3.0f);
    arm->velocity = Vector3(3.0f, 0.0f, 0.0f);
    arm->direction = c.direction;
    arm->armEnergyMax = 1000000.0f;  // size 0.3 × √8 capped at 0.3 × 2.5
    arm->armEnergy = arm->armEnergyMax;
    arm->power = arm->armEnergyMax;
    bullets_.Empty();
    Run(land);

    const Vector3 d = c.local.TransformCoord(arm->rotation);
    ExpectNear(Force(*arm), -d * 1000000.0f * kF, 1.0f);
    const Vector3 perFrame = d * 10.0f + Vector3(0.1f, 0.0f, 0.0f);
    const Bullet& shot = bullets_.records[0];
    EXPECT_EQ(shot.owner, arm);
    ExpectNear(shot.position, arm->position);
    ExpectNear(shot.velocity, perFrame);
    EXPECT_EQ(shot.power, 1000000.0f);
    EXPECT_FLOAT_EQ(shot.size, 0.75f);
    // The range is the distance the land ray answered, and the burst point lies that far along the
    // normalised path.
    EXPECT_EQ(shot.range, 42.0f);
    ExpectNear(land.lastOrigin, arm->position);
    ExpectNear(land.lastDirection, perFrame.NormalizeSafe());
    ExpectNear(shot.burstPoint, arm->position + perFrame.NormalizeSafe() * 42.0f, 1e-4f);
    chips_.pop_back();
  }
}

// A chip that no world holds (only a table's copy of one) is never stepped: nothing reads its world.
TEST_F(ActuatorTest, AChipWithoutAWorldDoesNothing) {
  Chip* arm = AddChild(core_, ChipType::kArm, BodyKind::kArm);
  arm->armEnergyMax = 1000.0f;
  arm->armEnergy = arm->power = 1000.0f;
  Chip* wheel = AddChild(core_, ChipType::kWheel, BodyKind::kWheel);
  wheel->power = 500.0f;
  // Without a world the arm neither fires nor spends energy, and the wheel adds nothing to the
  // total.
  arm->world = nullptr;
  wheel->world = nullptr;
  EXPECT_EQ(Run(), 0.0f);
  EXPECT_EQ(bullets_.next, 0);
  EXPECT_EQ(arm->armEnergy, 1000.0f);
  arm->world = wheel->world = &world_;
}

TEST_F(ActuatorTest, SmallArmShotSizeFollowsTheCharge) {
  Chip* arm = AddChild(core_, ChipType::kArm, BodyKind::kArm);
  arm->armEnergyMax = 50000.0f;
  arm->armEnergy = arm->power = 50000.0f;
  Run();
  // Below the cap the size is 0.3 × √(energy × 8e-6): 0.3 × √0.4 ≈ 0.19.
  EXPECT_FLOAT_EQ(bullets_.records[0].size, static_cast<float>(0.3 * std::sqrt(50000.0 * 8e-6)));
  EXPECT_EQ(bullets_.records[0].range, kLandRayMiss);
}

TEST_F(ActuatorTest, JetThrustBySettingAndOption) {
  struct Case {
    const char* name;
    float option;
    bool jetOn;
    Vector3 force;  // for POWER 900 on a jet turned to face world +x
    float total;
    bool smokes;
  };
  const float p = 900.0f * kF;
  // Option 0 and unknown options push along the jet's turned axis and smoke; option 1 pushes along
  // world +y with no smoke; a balloon (2) counts in the total but pushes nothing. With the setting
  // off, options 1 and 2 add nothing, yet option 0 still smokes.
  const Case cases[] = {
      {"thrust along the jet's y", 0.0f, true, {-p, 0, 0}, p, true},
      {"setting off: no thrust, still smoke", 0.0f, false, {}, 0.0f, true},
      {"option 1 lifts straight up", 1.0f, true, {0, p, 0}, p, false},
      {"option 1 with the setting off", 1.0f, false, {}, 0.0f, false},
      {"balloon counts but pushes nothing", 2.0f, true, {}, p, false},
      {"balloon with the setting off", 2.0f, false, {}, 0.0f, false},
      {"other option like 0", 3.0f, true, {-p, 0, 0}, p, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chip* jet = AddChild(core_, ChipType::kJet, BodyKind::kJet);
    jet->rotation = Matrix4::Identity().RotateZ(std::numbers::pi_v<float> / 2.0f);
    jet->option = c.option;
    jet->effect = 1.0f;
    jet->power = 900.0f;
    regulation_.jet = c.jetOn ? 1 : 0;
    smoke_.Empty();
    EXPECT_NEAR(Run(), c.total, 1e-3f);
    ExpectNear(Force(*jet), c.force, 1e-2f);
    EXPECT_EQ(LiveCount(smoke_), c.smokes ? 1 : 0);
    chips_.pop_back();
  }
}

TEST_F(ActuatorTest, SmokeCountAndDrawsPerEffect) {
  struct Case {
    const char* name;
    float effect;
    float power;
    int particles;
    int drawsPerParticle;  // the life draw comes on top for effects 1 to 3
    bool lifeDraw;
  };
  // The cases fit 1 + (|POWER| - 100) / 8000 particles from 100 up: 8100 gives 2, 16100 gives 3.
  // Only effects of exactly 1, 2, 3 or 4 smoke, and effect 2 draws three jitters on top of the
  // size.
  const Case cases[] = {
      {"below 100 nothing", 1.0f, 99.0f, 0, 1, false},
      {"100 gives one", 1.0f, 100.0f, 1, 1, true},
      {"negative power counts by size", 1.0f, -8100.0f, 2, 1, true},
      {"one more per 8000", 3.0f, 16100.0f, 3, 1, true},
      {"effect 2 jitters three times", 2.0f, 8100.0f, 2, 4, true},
      {"effect 4 draws no life", 4.0f, 8100.0f, 2, 1, false},
      {"effect 0 makes none", 0.0f, 8100.0f, 0, 0, false},
      {"effect 5 makes none", 5.0f, 8100.0f, 0, 0, false},
      {"effect 1.5 makes none", 1.5f, 8100.0f, 0, 0, false},
      {"capped at the pool's size", 1.0f, 1e12f, 2000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chip* jet = AddChild(core_, ChipType::kJet, BodyKind::kJet);
    jet->effect = c.effect;
    jet->power = c.power;
    smoke_.Empty();
    const std::uint64_t before = RandomDrawCount();
    Run();
    EXPECT_EQ(LiveCount(smoke_), c.particles);
    // `next` wraps at the pool's capacity, so 2000 particles in a 2000 pool leave it at 0.
    EXPECT_EQ(smoke_.next, c.particles % smoke_.capacity);
    const std::uint64_t lifeDraws = c.lifeDraw ? 1 : 0;
    EXPECT_EQ(RandomDrawCount() - before, lifeDraws + static_cast<std::uint64_t>(c.particles * c.drawsPerParticle));
    chips_.pop_back();
  }
}

// The draws of two jets replayed by hand: chip order, the life once per chip, then per particle the
// jitters z, y, x before the size drawn by Emit.
TEST_F(ActuatorTest, SmokeRandomDrawsComeInChipAndParticleOrder) {
  Chip* first = AddChild(core_, ChipType::kJet, BodyKind::kJet);
  first->effect = 2.0f;
  first->power = 8100.0f;  // two particles
  first->position = Vector3(0.0f, 5.0f, 0.0f);
  first->velocity = Vector3(3.0f, 0.0f, 0.0f);
  Chip* second = AddChild(core_, ChipType::kJet, BodyKind::kJet);
  second->effect = 1.0f;
  second->power = 100.0f;  // one particle
  SeedRandom(1234);
  Run();
  const std::uint32_t stateAfterRun = RandomState();

  SeedRandom(1234);
  // Effect 2 draws its life from 0.7 up to 0.8998 and decays by 0.003; effect 1's life, drawn
  // below, runs from 0.5 to 0.5198 and decays by 0.02.
  const float life2 = static_cast<float>(Rand() % 1000) * 0.0002f + 0.7f;
  // Exhaust runs down at POWER × 2e-5, here 0.162 a frame; particle k starts k/2 of the way along
  // the jet's frame path (velocity × 1/30 minus the exhaust), pushed two exhaust steps on.
  const Vector3 exhaust(0.0f, -8100.0f * 2e-5f, 0.0f);
  const Vector3 path = first->velocity * 0.033333335f - exhaust;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const float z = static_cast<float>(Rand() % 100 - 50) * 0.0005f;
    const float y = static_cast<float>(Rand() % 100 - 50) * 0.0005f;
    const float x = static_cast<float>(Rand() % 100 - 50) * 0.0005f;
    const float size = 0.4f + 0.08f * (0.04f * static_cast<float>(Rand() % 100) - 2.0f);
    const Particle& p = smoke_.records[static_cast<std::size_t>(k)];
    EXPECT_EQ(p.life, life2);
    EXPECT_EQ(p.decay, 0.003f);
    EXPECT_EQ(p.size, size);
    ExpectNear(p.velocity, exhaust + Vector3(x, y, z), 0.0f);
    ExpectNear(p.position, first->position + (path * static_cast<float>(k)).Divide(2.0f) + exhaust * 2.0f, 1e-6f);
    ExpectNear(p.acceleration, Vector3(), 0.0f);
  }
  const float life1 = static_cast<float>(Rand() % 100) * 0.0002f + 0.5f;
  const float size = 0.4f + 0.08f * (0.04f * static_cast<float>(Rand() % 100) - 2.0f);
  EXPECT_EQ(smoke_.records[2].life, life1);
  EXPECT_EQ(smoke_.records[2].size, size);
  EXPECT_EQ(smoke_.records[2].decay, 0.02f);
  // Equal states show the replay made every draw Run made and no more.
  EXPECT_EQ(RandomState(), stateAfterRun);  // nothing else was drawn
}

// A released chip takes its releasedPower on the first Run, then loses 5% a frame and drops to 0
// once below 1 in size, which 1000 × 0.95ⁿ reaches at n = 135, well within 200 frames. A broken
// chip keeps its releasedPower for one Run only.
TEST_F(ActuatorTest, PartsThatCameOffKeepTheirPowerForAWhile) {
  Chip* loose = Add(ChipType::kJet, BodyKind::kJet);  // the root of its own tree, not model 0's
  loose->option = 2.0f;                               // a balloon: no force, no smoke
  loose->releasedPower = 1000.0f;
  loose->state = ChipState::kReleased;
  float expected = 1000.0f;
  for (int frame = 0; frame < 200; ++frame) {
    SCOPED_TRACE(frame);
    Run();
    EXPECT_FLOAT_EQ(loose->power, expected);
    expected *= 0.95f;
    if (std::fabs(expected) < 1.0f) expected = 0.0f;
  }
  EXPECT_EQ(loose->power, 0.0f);

  loose->state = ChipState::kBroken;
  loose->releasedPower = 500.0f;
  Run();
  EXPECT_EQ(loose->power, 500.0f);
  Run();
  EXPECT_EQ(loose->power, 0.0f);

  // Model 0's own chips and chips still in a tree keep what the keys set.
  Chip* child = AddChild(core_, ChipType::kJet, BodyKind::kJet);
  child->power = 70.0f;
  child->releasedPower = 300.0f;
  core_->state = ChipState::kReleased;
  loose->state = ChipState::kInTree;
  loose->power = 5.0f;
  loose->releasedPower = 300.0f;
  Run();
  EXPECT_EQ(child->power, 70.0f);
  EXPECT_EQ(loose->power, 5.0f);
}

// This overload takes the chips from g_ModelTables up to chipCount and writes their total into
// g_Frame.jetTotal; a balloon adds to the total without pushing. With no chips the total is set
// back to 0, and the count is left at 0 for later tests.
TEST(ActuateChipsGlobal, SetsTheJetTotalFromTheModelsChips) {
  World world(1.0f / 30.0f, 10);
  Chip* core = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  core->type = ChipType::kJet;
  core->option = 2.0f;
  core->power = 300.0f;
  g_ModelTables.chips[0] = core;
  g_ModelTables.chipCount = 1;
  ActuateChips(g_World, g_ModelTables, g_Frame, FakeLand());
  EXPECT_NEAR(g_Frame.jetTotal, 300.0f * kF, 1e-3f);
  g_ModelTables.chipCount = 0;
  ActuateChips(g_World, g_ModelTables, g_Frame, FakeLand());
  EXPECT_EQ(g_Frame.jetTotal, 0.0f);
}

}  // namespace
