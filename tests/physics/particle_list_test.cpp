/*
 * Tests the fixed-size particle ring. A new list holds only dead records (life -1). Emit writes
 * the record at next, advances next and wraps it to 0 at capacity, so the oldest record is
 * overwritten whether alive or not, and it takes one random draw for the starting size. Update
 * moves live records only and draws nothing unless a falling particle crosses the water surface.
 * Empty kills every record and rewinds next.
 */
#include "physics/particle_list.h"

#include <gtest/gtest.h>

#include "physics/effect_pools.h"
#include "base/random.h"
#include "physics/water.h"
#include "tests/base/math_test_util.h"

namespace {

// The next n draws of the generator, without consuming them.
std::vector<int> PeekDraws(int n) {
  const std::uint32_t state = RandomState();
  std::vector<int> draws;
  for (int i = 0; i < n; ++i) draws.push_back(Rand());
  // Restoring the saved state rewinds the generator, so the calls that follow get exactly the
  // draws returned here.
  SeedRandom(state);
  return draws;
}

void EmitAt(ParticleList& list, const Vector3& position, const Vector3& velocity, float growth = 0.0f) {
  // Zero acceleration, life 1, decay 0.1 and white colour; growth defaults to 0, which keeps the
  // size at its 0.4 base.
  list.Emit(position, velocity, {0, 0, 0}, growth, 1.0f, 0.1f, 1, 1, 1);
}

}  // namespace

TEST(ParticleList, NewListIsDead) {
  ParticleList list(5);
  EXPECT_EQ(list.capacity, 5);
  EXPECT_EQ(list.next, 0);
  for (const Particle& p : list.records) {
    EXPECT_EQ(p.life, -1.0f);
    EXPECT_EQ(p.position, Vector3());
    EXPECT_EQ(p.color[0], 0.0f);
  }
}

TEST(ParticleList, EmitDrawsTheSizeAndWrapsOverTheOldest) {
  ParticleList list(300);
  SeedRandom(17);
  const std::uint64_t before = RandomDrawCount();
  for (int i = 0; i < 300; ++i) EmitAt(list, {static_cast<float>(i), 0, 0}, {});
  // Each Emit takes exactly one draw, and after capacity emits next has wrapped back to 0.
  EXPECT_EQ(RandomDrawCount() - before, 300u);
  EXPECT_EQ(list.next, 0);
  // Growth 0 always starts at 0.4, whatever the draw.
  EXPECT_EQ(list.records[123].size, 0.4f);

  // The 301st overwrites the first, alive or not.
  const int draw = PeekDraws(1)[0];
  list.Emit({-1, -2, -3}, {0.1f, 0, 0}, {0, -0.01f, 0}, 0.5f, 0.8f, 0.04f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(list.next, 1);
  const Particle& p = list.records[0];
  EXPECT_EQ(p.position, Vector3(-1, -2, -3));
  EXPECT_EQ(p.acceleration, Vector3(0, -0.01f, 0));
  // For example, draw % 100 = 75 gives 0.4 + 0.5 × (3.0 - 2.0) = 0.9.
  EXPECT_FLOAT_EQ(p.size, 0.4f + 0.5f * (0.04f * (draw % 100) - 2.0f));
  EXPECT_EQ(p.life, 0.8f);
  EXPECT_EQ(p.decay, 0.04f);
  EXPECT_EQ(p.color[2], 0.4f);
}

TEST(ParticleList, UpdateMovesOnlyLiveParticles) {
  ParticleList list(3);
  SeedRandom(0);
  list.Emit({0, 10, 0}, {1, 0.5f, 0}, {0, -0.1f, 0}, 0.2f, 1.0f, 0.25f, 1, 1, 1);
  const float size = list.records[0].size;
  list.records[2].position = {5, 5, 5};  // dead: must stay
  const std::uint64_t before = RandomDrawCount();
  list.Update();
  EXPECT_EQ(RandomDrawCount(), before);  // far above the water: no draws
  const Particle& p = list.records[0];
  // The position moves by the old velocity. The velocity is then damped by 0.98 before the
  // acceleration is added: 0.5 × 0.98 - 0.1 = 0.39.
  ExpectNear(p.position, {1, 10.5f, 0});
  ExpectNear(p.velocity, {0.98f, 0.49f - 0.1f, 0});
  EXPECT_FLOAT_EQ(p.size, size + 0.2f);
  // Life falls by the decay of 0.25 each update, so it reaches 0 on the fourth.
  EXPECT_FLOAT_EQ(p.life, 0.75f);
  EXPECT_EQ(list.records[2].position, Vector3(5, 5, 5));

  // Life runs out after four frames in all; then the particle stays where it is.
  for (int i = 0; i < 3; ++i) list.Update();
  EXPECT_LE(p.life, 0.0f);
  const Vector3 stopped = p.position;
  list.Update();
  EXPECT_EQ(p.position, stopped);
}

// A bounce needs a downward velocity and a start above the water from which one step ends below
// it. At 0.2 above with vy -0.5 the step crosses the surface; at 0.6 above it does not.
TEST(ParticleList, WaterBounce) {
  const struct {
    const char* name;
    float y, vy;
    bool bounces;
  } cases[] = {
      {"falls through the surface", g_WaterLevel + 0.2f, -0.5f, true},
      {"stops short of it", g_WaterLevel + 0.6f, -0.5f, false},
      {"rises through it", g_WaterLevel - 0.2f, 0.5f, false},
      {"already under water", g_WaterLevel - 0.2f, -0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleList list(1);
    SeedRandom(3);
    EmitAt(list, {0, c.y, 0}, {0.1f, c.vy, 0.2f});
    const std::vector<int> draws = PeekDraws(2);
    const std::uint64_t before = RandomDrawCount();
    list.Update();
    const Particle& p = list.records[0];
    if (c.bounces) {
      EXPECT_EQ(RandomDrawCount() - before, 2u);
      // Up at a tenth of the speed, scattered sideways by at most half the downward speed (x first).
      const float vx = 0.1f + (0.01f * (draws[0] % 100) - 0.5f) * c.vy;
      const float vz = 0.2f + (0.01f * (draws[1] % 100) - 0.5f) * c.vy;
      // The new vertical speed of 0.05 (a tenth of 0.5, upward) moves the particle this step, and
      // damping by 0.98 comes after the move.
      ExpectNear(p.position, {vx, c.y + 0.05f, vz});
      ExpectNear(p.velocity, {vx * 0.98f, 0.05f * 0.98f, vz * 0.98f});
    } else {
      // Without a crossing there are no draws, and the particle keeps its own velocity for the
      // move.
      EXPECT_EQ(RandomDrawCount(), before);
      ExpectNear(p.position, {0.1f, c.y + c.vy, 0.2f});
    }
  }
}

TEST(ParticleList, EmptyKillsEverything) {
  ParticleList list(4);
  for (int i = 0; i < 3; ++i) EmitAt(list, {}, {});
  list.Empty();
  EXPECT_EQ(list.next, 0);
  for (const Particle& p : list.records) EXPECT_EQ(p.life, -1.0f);
}

TEST(EffectPools, Capacities) {
  EffectPools pools;
  EXPECT_EQ(pools.dust.capacity, 300);
  EXPECT_EQ(pools.splash.capacity, 300);
  EXPECT_EQ(pools.smoke.capacity, 2000);
  EXPECT_EQ(pools.bullets.capacity, 500);
  EmitAt(pools.smoke, {}, {});
  pools.bullets.Add(nullptr, {}, {1, 0, 0}, 1, 1, 10, {});
  pools.Empty();
  EXPECT_EQ(pools.smoke.next, 0);
  EXPECT_EQ(pools.bullets.next, 0);
  EXPECT_EQ(pools.smoke.records[0].life, -1.0f);
  EXPECT_EQ(pools.bullets.records[0].life, -1.0f);
}
