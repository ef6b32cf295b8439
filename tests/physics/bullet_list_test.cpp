/*
 * Tests the ring list of bullets and the smoke puffs they leave. Adding fills records in turn and
 * wraps to overwrite the oldest, and each update moves a bullet by its velocity while spending the
 * distance from both its life and its range. The smoke tests record a run of random draws, reseed,
 * and check that the puff emitters take those same draws in a fixed order. The last test checks
 * that freeing a world's chips clears the bullets' owners.
 */
#include "physics/bullet_list.h"

#include <gtest/gtest.h>

#include "physics/bullet_smoke.h"
#include "base/random.h"
#include "physics/world.h"
#include "tests/base/math_test_util.h"

TEST(BulletList, AddAndWrap) {
  BulletList list(2);
  // A fresh list marks every record unused with life -1.
  for (const Bullet& b : list.records) EXPECT_EQ(b.life, -1.0f);
  // A made-up address, used here only to compare owners.
  Chip* owner = reinterpret_cast<Chip*>(0x1000);
  list.Add(owner, {1, 2, 3}, {0, 0, 5}, 40, 0.3f, 100, {0, 0, 100});
  EXPECT_EQ(list.next, 1);
  const Bullet& b = list.records[0];
  EXPECT_EQ(b.owner, owner);
  EXPECT_EQ(b.life, kBulletLife);
  EXPECT_EQ(b.power, 40.0f);
  EXPECT_EQ(b.size, 0.3f);
  EXPECT_EQ(b.range, 100.0f);
  EXPECT_EQ(b.burstPoint, Vector3(0, 0, 100));
  list.Add(nullptr, {}, {1, 0, 0}, 1, 1, 1, {});
  // With capacity 2 the second add wraps next back to 0, so this third add lands in record 0 and
  // next becomes 1 again.
  list.Add(nullptr, {9, 9, 9}, {1, 0, 0}, 1, 1, 1, {});  // overwrites the oldest
  EXPECT_EQ(list.next, 1);
  EXPECT_EQ(list.records[0].position, Vector3(9, 9, 9));
  EXPECT_EQ(list.records[0].owner, nullptr);

  list.records[1].owner = owner;
  list.ForgetOwners();
  for (const Bullet& r : list.records) EXPECT_EQ(r.owner, nullptr);
}

TEST(BulletList, FlightRangeAndLife) {
  BulletList list(4);
  // Speed 5 spends 5 of the range 12 each update: 7, then 2, then -3.
  list.Add(nullptr, {0, 0, 0}, {3, 0, 4}, 1, 1, 12, {});     // 5 m a frame, bursts after its 3rd frame
  list.Add(nullptr, {0, 0, 0}, {0, 600, 0}, 1, 1, 5000, {}); // flies out its 1200 m in two frames
  list.Update();
  ExpectNear(list.records[0].position, {3, 0, 4});
  // Life falls by the distance flown, here 5.
  EXPECT_FLOAT_EQ(list.records[0].life, kBulletLife - 5);
  EXPECT_FLOAT_EQ(list.records[0].range, 7);
  list.Update();
  list.Update();
  // Range below 0 while still alive: it moves no more only after the next update (its burst frame).
  EXPECT_FLOAT_EQ(list.records[0].range, -3);
  EXPECT_GT(list.records[0].life, 0);
  EXPECT_LE(list.records[1].life, 0);  // ran out at the same time as its range would not: no burst
  EXPECT_GE(list.records[1].range, 0);
  const Vector3 last = list.records[0].position;
  list.Update();
  EXPECT_EQ(list.records[0].life, -1.0f);
  EXPECT_EQ(list.records[0].position, last);
}

TEST(BulletSmoke, HitAndBurstPuffsDrawInOrder) {
  ParticleList smoke(10);
  SeedRandom(11);
  std::vector<int> draws;
  for (int i = 0; i < 9; ++i) draws.push_back(Rand());
  // Reseeding replays the nine recorded draws inside the emitters.
  SeedRandom(11);

  EmitHitPuffs(smoke, {1, 2, 3}, 15000, 0, 0, 0);  // P = 1
  EXPECT_EQ(smoke.next, 2);
  // Growth is (0.5 + 0.01 × (draw % 50)) × P × 0.04: a draw of 10 gives 0.6 × 0.04 = 0.024.
  const float firstGrowth = (0.5f + 0.01f * (draws[0] % 50)) * 1.0f * 0.04f;
  const float secondGrowth = (0.75f + 0.01f * (draws[2] % 50)) * 1.0f * 0.04f;
  EXPECT_FLOAT_EQ(smoke.records[0].growth, firstGrowth);
  EXPECT_FLOAT_EQ(smoke.records[0].size, 0.4f + firstGrowth * (0.04f * (draws[1] % 100) - 2));
  EXPECT_FLOAT_EQ(smoke.records[1].growth, secondGrowth);
  EXPECT_FLOAT_EQ(smoke.records[1].size, 0.4f + secondGrowth * (0.04f * (draws[3] % 100) - 2));
  EXPECT_FLOAT_EQ(smoke.records[1].life, 1.0f);
  EXPECT_EQ(smoke.records[1].decay, 0.04f);
  EXPECT_EQ(smoke.records[1].position, Vector3(1, 2, 3));

  Bullet bullet;
  bullet.power = 5000;  // B = 1
  bullet.burstPoint = {4, 5, 6};
  const std::uint64_t before = RandomDrawCount();
  // Draw 4 is taken here but not checked. Records 3 and 4 take draws 5 to 8 in pairs.
  EmitBurstPuffs(smoke, bullet);
  EXPECT_EQ(RandomDrawCount() - before, 5u);
  EXPECT_EQ(smoke.next, 5);
  EXPECT_FLOAT_EQ(smoke.records[2].growth, 0.08f);
  EXPECT_FLOAT_EQ(smoke.records[3].growth, (0.5f + 0.01f * (draws[5] % 50)) * 0.08f);
  EXPECT_FLOAT_EQ(smoke.records[4].growth, (0.75f + 0.01f * (draws[7] % 50)) * 0.08f);
  EXPECT_FLOAT_EQ(smoke.records[4].size,
                  0.4f + smoke.records[4].growth * (0.04f * (draws[8] % 100) - 2));
  EXPECT_EQ(smoke.records[4].color[1], 0.48f);
  EXPECT_EQ(smoke.records[4].position, Vector3(4, 5, 6));
}

TEST(BulletList, FreeingTheChipsForgetsTheOwners) {
  World world(1.0f / 30.0f, 10);
  Chip* arm = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  ASSERT_NE(arm, nullptr);
  // Emptying first puts this bullet in record 0.
  world.pools.bullets.Empty();
  world.pools.bullets.Add(arm, {}, {0, 0, 10}, 1, 1, 100, {});
  world.FreeChips();
  EXPECT_EQ(world.pools.bullets.records[0].owner, nullptr);
  EXPECT_GT(world.pools.bullets.records[0].life, 0);  // the bullet itself flies on
  world.pools.bullets.Empty();
}
