/*
 * Checks the scenario script's object built-ins: adding balls into the world's fixed set of slots,
 * ignoring calls on empty or out-of-range slots, and how colour, fixing, warping, forces, torques
 * and turns change a ball. Each test starts from the fixture's freshly loaded model with the
 * world's objects freed, so slot 0 holds the first ball a test adds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/chip.h"
#include "scenario_fixture.h"

namespace {

using ScenarioObjectsTest = ScenarioFixture;

// Compares each component with zero to within 1e-6. It is used after calls that must leave a
// momentum or angular momentum cleared.
void ExpectNearZero(const Vector3& v) {
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, 0.0f, 1e-6f);
  EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

// The second argument is the x position, so the ball in slot i stands at x = i and each call
// returns the slot it filled.
TEST_F(ScenarioObjectsTest, AddBallUpToTwentyAndOnePast) {
  for (int i = 0; i < World::kMaxObjects; ++i)
    EXPECT_EQ(Result("_ADDBALL", {0.5, double(i), 3.0, -2.0, 1.0}), double(i));
  // Once every slot is taken, _ADDBALL returns -1 and the object count stays at the maximum.
  EXPECT_EQ(Result("_ADDBALL", {0.5, 0.0, 3.0, 0.0, 1.0}), -1.0);
  EXPECT_EQ(g_World.objectCount, World::kMaxObjects);
  // Slot 7 holds the ball added with i = 7. The fifth argument, 1.0, becomes its size.
  const Chip& ball = *g_World.objects[7];
  EXPECT_EQ(ball.position.x, 7.0f);
  EXPECT_EQ(ball.size.x, 1.0f);
  EXPECT_EQ(ball.shape, CollisionShape::kSphere);
  EXPECT_GT(ball.mass, 0.0f);
}

TEST_F(ScenarioObjectsTest, ObjectCallsOnEmptyAndOutOfRangeSlots) {
  ASSERT_EQ(Result("_ADDBALL", {0.5, 0.0, 3.0, 0.0, 1.0}), 0.0);
  EXPECT_EQ(Result("_GETHITOBJ", {1.0, std::string("LAND")}), 0.0);  // empty slot: 0
  EXPECT_TRUE(std::isnan(Result("_GETHITOBJ", {20.0, std::string("LAND")})));  // outside: none
  for (const char* name : {"_SETOBJFIX", "_SETOBJCOLOR", "_ENERVATEOBJ", "_WARPOBJ", "_ROTATEOBJ",
                           "_DIRECTOBJ", "_FORCEOBJ", "_TORQUEOBJ"}) {
    SCOPED_TRACE(name);
    // The indices are negative, an empty slot, one past the last slot, and far beyond the int
    // range. No case may give a result.
    for (double i : {-1.0, 1.0, 20.0, 1e30}) EXPECT_EQ(Call(name, {i, 1.0, 1.0, 1.0}).resultCount, 0);
  }
}

TEST_F(ScenarioObjectsTest, ColourFixWarp) {
  ASSERT_EQ(Result("_ADDBALL", {0.5, 0.0, 3.0, 0.0, 1.0}), 0.0);
  Call("_SETOBJCOLOR", {0.0, 1.0, 0.5, 0.0});
  // The components 1, 0.5 and 0 scaled by 255 give 255, 127.5 and 0. The expected 0xFF7F00 shows
  // the green part kept as 127.
  EXPECT_EQ(g_World.objects[0]->color, 16744192.0f);
  Call("_SETOBJFIX", {0.0, 2.0});
  // The value 2 is stored as 1.
  EXPECT_EQ(g_World.objects[0]->fixed, 1);
  Call("_WARPOBJ", {0.0, 4.0, 5.0, 6.0});
  EXPECT_EQ(g_World.objects[0]->position.z, 6.0f);
  // Both the position and the previous position move, so no motion between them is left from the
  // warp.
  EXPECT_EQ(g_World.objects[0]->previousPosition.z, 6.0f);
}

TEST_F(ScenarioObjectsTest, ForcesTorquesAndTurnsPerAxis) {
  ASSERT_EQ(Result("_ADDBALL", {0.5, 1.0, 3.0, 2.0, 1.0}), 0.0);
  Chip& ball = *g_World.objects[0];
  const float dt = g_World.dt;
  Call("_FORCEOBJ", {0.0, 100.0, 300.0, -200.0});
  // A force acts for one step, so momentum grows by force times g_World.dt. For example, 100 along
  // x adds 100 * dt.
  EXPECT_NEAR(ball.momentum.x, 100.0f * dt, 1e-6f);
  EXPECT_NEAR(ball.momentum.y, 300.0f * dt, 1e-6f);
  EXPECT_NEAR(ball.momentum.z, -200.0f * dt, 1e-6f);
  ExpectNearZero(ball.angularMomentum);  // pushed at its centre: no turn
  Call("_TORQUEOBJ", {0.0, -10.0, 20.0, 30.0});
  EXPECT_NEAR(ball.angularMomentum.x, -10.0f * dt, 1e-6f);
  EXPECT_NEAR(ball.angularMomentum.y, 20.0f * dt, 1e-6f);
  EXPECT_NEAR(ball.angularMomentum.z, 30.0f * dt, 1e-6f);
  Call("_ENERVATEOBJ", {0.0});
  ExpectNearZero(ball.momentum);
  ExpectNearZero(ball.angularMomentum);
  // Turns about its own position: a quarter about y given, then a quarter more added.
  Call("_DIRECTOBJ", {0.0, 0.0, 90.0, 0.0});
  EXPECT_NEAR(ball.rotation.m11, 0.0f, 1e-6f);
  // After a quarter turn about y, m11 is 0 and m13 is -1.
  EXPECT_NEAR(ball.rotation.m13, -1.0f, 1e-6f);
  Call("_DIRECTOBJ", {0.0, 0.0, 90.0, 0.0});
  // Giving the same angles again leaves m13 at -1, so _DIRECTOBJ sets the orientation rather than
  // adding to it.
  EXPECT_NEAR(ball.rotation.m13, -1.0f, 1e-6f);
  Call("_ROTATEOBJ", {0.0, 0.0, 90.0, 0.0});
  // _ROTATEOBJ adds a further quarter turn, making half a turn, so m11 becomes -1.
  EXPECT_NEAR(ball.rotation.m11, -1.0f, 1e-6f);
  EXPECT_NEAR((ball.position - Vector3(1, 3, 2)).Length(), 0.0f, 1e-5f);
}

}  // namespace
