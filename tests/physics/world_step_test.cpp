#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/random.h"
#include "physics/water.h"
#include "tests/base/math_test_util.h"
#include "scenes/step_scenes.h"

using namespace step_scenes;

namespace {

void RunFrames(World& world, int frames, bool noModelAir = false) {
  for (int f = 0; f < frames; ++f) world.Step(noModelAir);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Distance between the two anchors of a joint.
float AnchorGap(const Chip& parent, const JointSlot& slot) {
  const Chip& child = *slot.child;
  return ((child.position + slot.anchorChild.TransformCoord(child.rotation)) -
          (parent.position + slot.anchorParent.TransformCoord(parent.rotation)))
      .Length();
}

}  // namespace

TEST(WorldStep, FreeFallFollowsTheStepOrder) {
  // Per sub-step n (n = 1, 2, ...) gravity raises the speed to n g h before the integration. A chip is
  // then integrated eight times with h / 8: the first with the trapezoid of the old and the new speed,
  // the others with the new, so it falls g h² (n - 1/16) in sub-step n, and after N sub-steps
  // g h² (N (N + 1) / 2 - N / 16). An object is integrated once with h: g h² (n - 1/2), N² g h² / 2 in all.
  const double g = 9.807;
  const double h = 1.0 / 300.0;
  const struct {
    int frames;
    bool object;
  } cases[] = {{1, false}, {2, false}, {10, false}, {30, false}, {1, true}, {30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, object " << c.object);
    auto world = MakeWorld();
    world->regulation.air = 0;
    Chip* body = c.object ? AddBall(*world, {0, 10, 0}) : AddHingeChain(*world, 1, {0, 10, 0});
    RunFrames(*world, c.frames);
    const double n = 10.0 * c.frames;
    const double drop = c.object ? g * h * h * n * n / 2 : g * h * h * (n * (n + 1) / 2 - n / 16);
    EXPECT_NEAR(body->position.y, 10.0 - drop, 2e-4);
    EXPECT_NEAR(body->velocity.y, -g * h * n, 1e-3);
  }
  // A first read of the order gave 4.9178 m for one second: a jointed chip falls that far in 30 frames.
  auto world = MakeWorld();
  world->regulation.air = 0;
  const Chip* chip = AddHingeChain(*world, 1, {0, 10, 0});
  RunFrames(*world, 30);
  EXPECT_NEAR(10.0 - chip->position.y, 4.9178, 3e-4);
}

TEST(WorldStep, PausedOrStoppedWorldKeepsEverything) {
  for (const bool stopped : {false, true}) {
    auto world = MakeWorld();
    AddHingeChain(*world, 20, {0, 10, 0});
    Chip* ball = AddBall(*world, {3, 10, 0});
    world->pools.bullets.Add(nullptr, {0, 5, 0}, {1, 0, 0}, 100, 0.1f, 1000, {});
    world->pools.smoke.Emit({0, 5, 0}, {0, 0.1f, 0}, {}, 0.1f, 1, 0.01f, 1, 1, 1);
    (stopped ? world->stopped : world->paused) = 1;
    world->dt = 0;
    const Fingerprint before = TakeFingerprint(*world);
    const auto draws = RandomDrawCount();
    RunFrames(*world, 5);
    EXPECT_EQ(TakeFingerprint(*world).words, before.words);
    EXPECT_EQ(RandomDrawCount(), draws);
    EXPECT_FLOAT_EQ(world->dt, 1.0f / 300.0f);  // refreshed even so
    EXPECT_EQ(ball->position, Vector3(3, 10, 0));
  }
}

TEST(WorldStep, RandomDrawsPerFrameFollowTheOrder) {
  // Without contacts, splashes or particles the draws are the shuffle, chipCount / 10 pairs per
  // sub-step, and one per axle or hinge solve: (2 (n / 10) + 8 (n - 1)) per sub-step for a chain of
  // n chips, ten sub-steps a frame. For 20 chips: (4 + 152) × 10 = 1560.
  const struct {
    int chips;
    std::uint64_t draws;
  } cases[] = {{20, 1560}, {9, 640}, {10, 740}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chips);
    auto world = MakeWorld();
    AddHingeChain(*world, c.chips, {0, 50, 0});
    for (int f = 0; f < 3; ++f) {
      const auto before = RandomDrawCount();
      world->Step(false);
      EXPECT_EQ(RandomDrawCount() - before, c.draws);
    }
  }
}

TEST(WorldStep, FrameCounterCyclesThroughASecond) {
  auto world = MakeWorld();
  AddFlatLand(*world, 4);
  world->frameCounter = -1;
  RunFrames(*world, 1);
  EXPECT_EQ(world->frameCounter, 0);  // -1 + 1: the coarse list is gathered again next frame
  RunFrames(*world, 29);
  EXPECT_EQ(world->frameCounter, 29);
  RunFrames(*world, 1);
  EXPECT_EQ(world->frameCounter, 0);
}

TEST(WorldStep, ChipFloatsWeightSinksAndNothingFloatsWithoutGravity) {
  const struct {
    const char* name;
    ChipType type;
    bool gravity;
    float startY;
    float lowest;
    float highest;
  } cases[] = {
      {"CHIP floats near the surface", ChipType::kChip, true, -1.0f, g_WaterLevel - 0.3f, g_WaterLevel + 0.3f},
      {"WEIGHT sinks", ChipType::kWeight, true, -1.0f, -1000.0f, -5.0f},
      {"no gravity, no buoyancy", ChipType::kChip, false, -1.0f, -1.0f - 1e-4f, -1.0f + 1e-4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeWorld();
    if (!c.gravity) world->gravity = Vector3();
    Chip* chip = AddTypedChip(*world, c.type);
    PlaceTree(*world, chip, {0, c.startY, 0});
    RunFrames(*world, 300);
    EXPECT_GE(chip->position.y, c.lowest);
    EXPECT_LE(chip->position.y, c.highest);
  }
}

TEST(WorldStep, NoModelAirLeavesObjectsTheirWater) {
  auto world = MakeWorld();
  Chip* chip = AddTypedChip(*world, ChipType::kChip);
  PlaceTree(*world, chip, {0, -1, 0});
  Chip* ball = AddBall(*world, {5, -1, 0}, 1.0f, 0.5f);
  RunFrames(*world, 30, true);
  EXPECT_LT(chip->position.y, -3.0f);  // a free fall of a second without buoyancy
  EXPECT_GT(ball->position.y, -1.0f);  // the ball still rises
}

TEST(WorldStep, JointBreaksUnderAHardPushOnlyWhileBreakable) {
  const struct {
    const char* name;
    bool breakable;
    float push;
    bool breaks;
  } cases[] = {
      {"hard push, breakable", true, 5000.0f, true},
      {"hard push, not breakable", false, 5000.0f, false},
      {"gentle push, breakable", true, 5.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeWorld();
    world->gravity = Vector3();
    Chip* core = AddHingeChain(*world, 2, {0, 20, 0});
    Chip* child = core->joints[0].child;
    world->breakable = c.breakable;
    child->ApplyImpulse({0, 0, c.push}, child->position);  // pulls the chain apart
    RunFrames(*world, 10);
    EXPECT_EQ(child->parent == nullptr, c.breaks);
    if (c.breaks) {
      EXPECT_EQ(child->root, child);
      EXPECT_EQ(child->state, ChipState::kBroken);
      EXPECT_EQ(core->joints[0].detachedChild, child);
    } else {
      EXPECT_EQ(child->root, core);
      EXPECT_LT(AnchorGap(*core, core->joints[0]), 0.05f);
    }
    EXPECT_TRUE(Finite(child->position));
  }
}

TEST(WorldStep, BulletsHitObjectsThenChips) {
  // One bullet flies through two balls in a row and hits both; a second misses the balls and hits the
  // nearest chip on its path, not its owner, and passes cowls.
  auto world = MakeWorld();
  world->gravity = Vector3();
  world->regulation.air = 0;
  Chip* near = AddBall(*world, {3, 10, 0});
  Chip* far = AddBall(*world, {6, 10, 0});
  Chip* owner = AddTypedChip(*world, ChipType::kChip);
  Chip* cowl = AddTypedChip(*world, ChipType::kChip);
  Chip* target = AddTypedChip(*world, ChipType::kChip);
  Chip* behind = AddTypedChip(*world, ChipType::kChip);
  cowl->type = ChipType::kCowl;
  const Vector3 places[] = {{0, 20, 0}, {2, 20, 0}, {4, 20, 0}, {6, 20, 0}};
  Chip* chips[] = {owner, cowl, target, behind};
  for (int i = 0; i < 4; ++i) PlaceTree(*world, chips[i], places[i]);
  world->pools.bullets.Add(nullptr, {0, 10, 0}, {10, 0, 0}, 1000, 0.1f, 100, {});
  world->pools.bullets.Add(owner, {0, 20, 0}, {10, 0, 0}, 1000, 0.1f, 100, {});
  world->Step(false);
  EXPECT_EQ(near->hitBullet, 1);
  EXPECT_EQ(far->hitBullet, 1);
  EXPECT_GT(far->velocity.x, 0.0f);
  EXPECT_EQ(owner->hitBullet + cowl->hitBullet + behind->hitBullet, 0);
  EXPECT_EQ(target->hitBullet, 1);
  EXPECT_NEAR(target->strength, 10000.0f - 1000.0f / target->mass * 2.52f, 0.01f);
  EXPECT_GT(target->velocity.x, 0.0f);
  EXPECT_LE(world->pools.bullets.records[0].life, 0.0f);
  EXPECT_LE(world->pools.bullets.records[1].life, 0.0f);
  int puffs = 0;
  for (const Particle& p : world->pools.smoke.records) puffs += p.life > 0 ? 1 : 0;
  EXPECT_EQ(puffs, 6);  // two per hit
}

TEST(WorldStep, BulletsDestroyAChipAndItsTreeBreaksApart) {
  const struct {
    const char* name;
    bool hitRoot;
  } cases[] = {{"a root loses every child", true}, {"a child breaks off with its subtree", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeWorld();
    world->gravity = Vector3();
    world->regulation.air = 0;
    Chip* core = AddTypedChip(*world, ChipType::kCore);
    Chip* middle = AddPanelOn(*world, core, Side::kS);
    Chip* leaf = AddPanelOn(*world, middle, Side::kS);
    Chip* side = AddPanelOn(*world, core, Side::kW);
    PlaceTree(*world, core, {0, 20, 0});
    Chip* target = c.hitRoot ? core : middle;
    target->strength = 2.0f;
    world->pools.bullets.Add(nullptr, target->position + Vector3(0, 5, 0), {0, -10, 0},
                  1000, 0.1f, 100, {});
    world->Step(false);
    EXPECT_EQ(target->state, ChipState::kBroken);
    EXPECT_EQ(target->strength, -1.0f);
    if (c.hitRoot) {
      for (Chip* child : {middle, side}) {
        EXPECT_EQ(child->parent, nullptr);
        EXPECT_EQ(child->state, ChipState::kBroken);
      }
      EXPECT_EQ(leaf->root, middle);
    } else {
      EXPECT_EQ(middle->parent, nullptr);
      EXPECT_EQ(leaf->root, middle);
      EXPECT_EQ(side->root, core);
    }
  }
}

TEST(WorldStep, BurstingBulletLeavesThreePuffs) {
  auto world = MakeWorld();
  world->pools.bullets.Add(nullptr, {0, 50, 0}, {1, 0, 0}, 500, 0.1f, -1, {1, 50, 0});
  const auto before = RandomDrawCount();
  world->Step(false);
  EXPECT_EQ(RandomDrawCount() - before, 5u);
  EXPECT_LE(world->pools.bullets.records[0].life, 0.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(world->pools.smoke.records[i].position, Vector3(1, 50, 0));
}

TEST(WorldStep, TwoRunsOfALoadedSceneAreBitIdentical) {
  const auto run = [] {
    auto world = MakeWorld();
    AddLand(*world, 32, 1.0f, [](float x, float z) { return 0.8f * std::sin(x * 0.3f) * std::cos(z * 0.2f); });
    world->breakable = 1;
    AddCar(*world, {0, 1.5f, 0});
    AddPanelTree(*world, 40, {-8, 1.0f, 6});
    for (int i = 0; i < 5; ++i) AddBall(*world, {-6.0f + 3.0f * i, 4.0f + i, -5.0f}, 1.0f, 0.3f + 0.2f * i);
    SceneRandom random;
    for (int f = 0; f < 300; ++f) {
      if (f % 10 == 0) FireAcross(*world, random, 20, {-8, 1, 6}, 15, 1.0f, 5.0f, 3000, 30);
      world->Step(false);
    }
    return TakeFingerprint(*world);
  };
  const Fingerprint first = run();
  const Fingerprint second = run();
  EXPECT_EQ(FirstDifference(first, second), "");
  EXPECT_EQ(first.Hash(), second.Hash());
}

// The integration leaves the drawing transform to a sub-step's last joint iteration; after a step every
// chip's and object's must still be its pose's, bit for bit, however many threads step the world.
TEST(WorldStep, DrawingTransformsFollowThePosesAfterEachStep) {
  for (const int threads : {1, 2}) {
    auto world = MakeWorld();
    world->stepThreads = threads;
    AddLand(*world, 32, 1.0f, [](float x, float z) { return 0.5f * std::sin(x * 0.3f) * std::cos(z * 0.2f); });
    AddCar(*world, {0, 1.5f, 0});
    AddPanelTree(*world, 120, {-8, 1.0f, 6});
    AddBall(*world, {-6.0f, 4.0f, -5.0f}, 1.0f, 0.5f);
    for (int f = 0; f < 20; ++f) {
      world->Step(false);
      int stale = 0;
      for (Chip* chip : world->chips)
        if (chip != nullptr && !chip->IsCowl()) {
          const Matrix4 expected = chip->rotation.Translate(chip->position);
          stale += std::memcmp(&chip->worldMatrix, &expected, sizeof expected) != 0 ? 1 : 0;
        }
      for (int i = 0; i < world->objectCount; ++i) {
        const Chip& object = *world->objects[i];
        const Matrix4 expected = object.rotation.Translate(object.position);
        stale += std::memcmp(&object.worldMatrix, &expected, sizeof expected) != 0 ? 1 : 0;
      }
      ASSERT_EQ(stale, 0) << threads << " threads, frame " << f;
    }
  }
}

TEST(WorldStep, PanelDroppedOnFlatLandComesToRest) {
  // Rest is judged by displacement: over the last second the panel moves less than 1 mm a frame and
  // lies within a few centimetres of the ground.
  for (const float height : {0.5f, 1.0f}) {
    SCOPED_TRACE(height);
    auto world = MakeWorld();
    AddFlatLand(*world, 8);
    Chip* panel = AddTypedChip(*world, ChipType::kChip);
    PlaceTree(*world, panel, {0.2f, height, -0.1f});
    RunFrames(*world, 120);
    float largest = 0.0f;
    for (int f = 0; f < 30; ++f) {
      const Vector3 before = panel->position;
      world->Step(false);
      ASSERT_TRUE(Finite(panel->position));
      largest = std::max(largest, (panel->position - before).Length());
    }
    EXPECT_LT(largest, 0.001f);
    EXPECT_NEAR(panel->position.y, 0.0f, 0.03f);
  }
}

TEST(WorldStep, BallBouncesLowerThanItFellAndSettles) {
  auto world = MakeWorld();
  world->regulation.air = 0;
  // Large faces, and the ball over the middle of one of them, so that it meets one face and no edge:
  // several contacts would share the impulse between them.
  AddFlatLand(*world, 4, 4.0f);
  Chip* ball = AddBall(*world, {1.2f, 3.5f, 2.8f});  // its bottom 3 m above the ground
  float lowest = 10.0f;
  float rebound = 0.0f;
  bool rising = false;
  for (int f = 0; f < 240; ++f) {
    world->Step(false);
    ASSERT_TRUE(Finite(ball->position));
    if (!rising && ball->velocity.y > 0.0f && ball->position.y < 1.0f) rising = true;
    if (rising && rebound == 0.0f && ball->velocity.y <= 0.0f) rebound = ball->position.y;
    lowest = std::min(lowest, ball->position.y);
  }
  EXPECT_GT(lowest, 0.3f);              // it never sinks far into the land
  EXPECT_GT(rebound, 0.5f + 0.1f);         // it bounces off the land
  EXPECT_LT(rebound, 0.5f + 3.0f * 0.5f);  // with the restitution, well below the drop height
  EXPECT_NEAR(ball->position.y, 0.5f, 0.05f);
  EXPECT_LT(ball->velocity.Length(), 0.05f);
}

TEST(WorldStep, AWorldResetAfterARunStepsAsANewOne) {
  // A run leaves chips, land, effects (dead records keep what they held) and counters; the settings
  // below change what a run gives. After Reset, the same scene must give a new world's bits.
  const auto run = [](World& world) {
    SeedRandom(0);
    AddHeightfield(world, 16);
    AddPanelTree(world, 24, {0, 2, 0});
    AddBall(world, {2, 4, 1});
    world.pools.bullets.Add(nullptr, {0, 5, 0}, {1, 0, 0}, 500, 0.1f, -1, {1, 5, 0});
    for (int f = 0; f < 12; ++f) world.Step(false);
    return TakeFingerprint(world);
  };
  World fresh(1.0f / 30.0f, 10);
  const Fingerprint expected = run(fresh);

  World used(1.0f / 30.0f, 10);
  run(used);
  used.SetFrameTime(1.0f / 60.0f);
  used.gravity = Vector3(0, -1, 0);
  used.breakable = 1;
  used.breakFactor = 0.001f;
  used.regulation.air = 0;
  used.wind = Vector3(5, 0, 0);
  used.stepThreads = 1;
  for (int i = 0; i < 40; ++i) used.pools.smoke.Emit({1, 2, 3}, {}, {}, 0.1f, 1, 0.01f, 1, 1, 1);
  used.Reset();
  EXPECT_EQ(used.chipCount + used.objectCount, 0);
  EXPECT_EQ(used.landMesh, nullptr);
  EXPECT_EQ(FirstDifference(run(used), expected), "");

  used.paused = 1;
  used.Reset();
  EXPECT_EQ(FirstDifference(run(used), expected), "");
}

TEST(WorldStep, AStepMovesItsOwnWorldsPoolsOnly) {
  // A world of a test: its bullets burst into its own smoke, and the program world's pools stay empty.
  auto world = MakeWorld();
  AddFlatLand(*world, 8);
  AddPanelTree(*world, 8, {0, 0.5f, 0});
  world->pools.bullets.Add(nullptr, {0, 50, 0}, {1, 0, 0}, 500, 0.1f, -1, {1, 50, 0});
  for (int f = 0; f < 5; ++f) world->Step(false);
  EXPECT_GT(world->pools.smoke.next, 0);
  for (const ParticleList* pool : {&g_World.pools.dust, &g_World.pools.splash, &g_World.pools.smoke}) EXPECT_EQ(pool->next, 0);
  EXPECT_EQ(g_World.pools.bullets.next, 0);
}
