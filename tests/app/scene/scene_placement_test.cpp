/*
 * Checks how the start model is placed on the land loaded from Resources, through PlaceModels,
 * ResetModels and InitScene. All of them work on shared globals: g_World, g_ModelTables, the
 * camera, rings, wind, compass target, replay, course and random state. The fixture's records and
 * scripts are passed to every call. Each test first loads the land and the start model in SetUp.
 * Placement is then followed by g_World.Step frames, so the tests can check settling and
 * bit-for-bit repeatability. They also check which scene state each placement clears or keeps, and
 * how placement behaves with no land.
 */
#include "app/scene/scene_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "assets/resource_names.h"
#include "model/compass_target.h"
#include "model/course_progress.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_error.h"
#include "model/rings.h"
#include "model/model_reader.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "base/random.h"
#include "physics/wind.h"
#include "physics/world.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(VANTOR_BIN_DIR) / "Resources";

// The start model on the generated land, as the program has them after start-up.
class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadLandMesh(g_World, g_ProgramPictures, kResources / assets::kLandFileName, error)) << error;
    ASSERT_EQ(LoadModelFile((kResources / assets::kStartModelFileName).string().c_str(), false), kModelOk);
    ASSERT_GT(g_ModelTables.chipCount, 0);
  }

  static void Run(int frames) {
    for (int i = 0; i < frames; ++i) g_World.Step(false);
  }

  // Every byte of every chip's pose and motion, for bit-for-bit comparisons.
  static std::vector<unsigned char> State() {
    std::vector<unsigned char> bytes;
    auto add = [&bytes](const void* p, std::size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      bytes.insert(bytes.end(), b, b + n);
    };
    for (int i = 0; i < g_World.chipCount; ++i) {
      const Chip& c = *g_World.chips[i];
      add(&c.position, sizeof c.position);
      add(&c.rotation, sizeof c.rotation);
      add(&c.momentum, sizeof c.momentum);
      add(&c.angularMomentum, sizeof c.angularMomentum);
    }
    const std::uint32_t random = RandomState();
    add(&random, sizeof random);
    return bytes;
  }

  PlacementRecords records = ProgramPlacementRecords();
  LuaPlacementScripts scripts;
};

TEST_F(PlacementTest, TheStartModelStandsOnTheLandAtTheStartPoint) {
  PlaceModels(records, scripts, 0.0f, 0.0f, 0.0f);
  InitScene(records, scripts, 0.0f, 0);
  const Chip& core = *g_ModelTables.chips[0];
  const float ground = g_World.landMesh->TopHeight(0.0f, 0.0f);
  // The ground must be above kNoLandBelow, so that land lies under the start point.
  ASSERT_GT(ground, kNoLandBelow);
  // The reset lifts the model clear of the ground; it then settles on it.
  EXPECT_GT(core.position.y, ground);
  // After 90 frames the core must rest less than 1 above the ground below it, within 1 of the
  // origin horizontally, and slower than 0.2.
  Run(90);
  const float below = g_World.landMesh->TopHeight(core.position.x, core.position.z);
  EXPECT_GT(core.position.y, below);
  EXPECT_LT(core.position.y - below, 1.0f);
  EXPECT_LT(std::hypot(core.position.x, core.position.z), 1.0f);
  EXPECT_LT(std::sqrt(core.velocity.Dot(core.velocity)), 0.2f);
}

TEST_F(PlacementTest, ResetsRepeatBitForBit) {
  std::vector<unsigned char> first;
  // Each round places, resets and steps 40 frames; rounds 1 and 2 must match round 0 byte for
  // byte.
  for (int round = 0; round < 3; ++round) {
    PlaceModels(records, scripts, 0.0f, 0.0f, 0.5f);
    InitScene(records, scripts, 0.5f, 1);
    Run(40);
    if (round == 0) {
      first = State();
    } else {
      const std::vector<unsigned char> again = State();
      ASSERT_EQ(again.size(), first.size());
      EXPECT_EQ(std::memcmp(again.data(), first.data(), first.size()), 0) << "round " << round;
    }
  }
}

TEST_F(PlacementTest, HeadingRoundTripsThroughTheReset) {
  // The headings stay inside (-pi, pi), so each one reads back unchanged from the placed core.
  for (float heading : {0.0f, 0.7f, -1.2f, 2.5f}) {
    PlaceModels(records, scripts, 3.0f, -2.0f, heading);
    EXPECT_NEAR(ModelHeading(*g_ModelTables.chips[0]), heading, 1e-4f) << heading;
    EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.x, 3.0f);
    EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.z, -2.0f);
  }
}

TEST_F(PlacementTest, ResetModelsKeepsTheSpotAndSetsTheHeight) {
  PlaceModels(records, scripts, 2.0f, 1.0f, 0.0f);
  Run(10);
  const float x = g_ModelTables.chips[0]->position.x, z = g_ModelTables.chips[0]->position.z;
  g_Camera.viewTarget = 3;
  // After 10 frames of drift, the reset must keep the core's x and z, set its height to exactly
  // 7.5 and return the camera's view target to 0.
  ResetModels(records, scripts, 7.5f, 0.0f);
  EXPECT_EQ(g_Camera.viewTarget, 0);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.x, x);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.z, z);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.y, 7.5f);
}

TEST_F(PlacementTest, InitSceneKeepingThePlaceStillClearsTheScene) {
  PlaceModels(records, scripts, 4.0f, 4.0f, 0.0f);
  Run(5);
  const Vector3 before = g_ModelTables.chips[0]->position;
  // Every piece of scene state is disturbed first: wind, an added sphere, a used random number,
  // the view target, ring 7 and the compass target.
  g_Wind = Vector3(3.0f, 0.0f, 1.0f);
  ASSERT_NE(g_World.AddObject(CollisionShape::kSphere, false, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0), nullptr);
  Rand();
  g_Camera.viewTarget = 3;
  g_Rings[7] = Ring{2, {1, 1, 1}, {5, 6, 7}, {1, 2, 3}, 4};
  g_CompassTarget = Vector3(1, 2, 3);
  // With 1 as its last argument, InitScene leaves the core's position bit-identical while
  // restoring ring 7 to state 0, colour (0, 0.3, 1), zero centre and angles and radius 10. It also
  // removes the objects, zeroes the wind and the frame counter, and clears the compass target.
  InitScene(records, scripts, 0.0f, 1);
  EXPECT_EQ(g_Camera.viewTarget, 0);
  EXPECT_EQ(g_Rings[7].state, 0);
  EXPECT_EQ(g_Rings[7].colour, (std::array<float, 3>{0.0f, 0.3f, 1.0f}));
  EXPECT_EQ(g_Rings[7].centre, (std::array<float, 3>{}));
  EXPECT_EQ(g_Rings[7].angles, (std::array<float, 3>{}));
  EXPECT_EQ(g_Rings[7].radius, 10.0f);
  EXPECT_LE(g_CompassTarget.y, kNoCompassTarget);
  EXPECT_EQ(std::memcmp(&g_ModelTables.chips[0]->position, &before, sizeof before), 0);
  EXPECT_EQ(g_World.objectCount, 0);
  EXPECT_EQ(g_Wind.x, 0.0f);
  EXPECT_EQ(g_Wind.z, 0.0f);
  EXPECT_EQ(g_World.frameCounter, 0);
  // Whatever came before, InitScene leaves the generator in the state that SeedRandom(0) produces.
  SeedRandom(0);
  const std::uint32_t seeded = RandomState();
  InitScene(records, scripts, 0.0f, 1);
  EXPECT_EQ(RandomState(), seeded);
}

// Every placement leaves nothing to replay and no course start countdown running.
TEST_F(PlacementTest, PlacementsClearTheReplayCountersAndTheCountdown) {
  const std::function<void()> placements[] = {[this] { PlaceModels(records, scripts, 1.0f, 2.0f, 0.0f); },
                                              [this] { ResetModels(records, scripts, 3.0f, 0.0f); },
                                              [this] { InitScene(records, scripts, 0.0f, 0); }};
  // Before each of the three placements, the replay counters and the countdown are set non-zero.
  for (const auto& place : placements) {
    g_Replay.frameCount = 40;
    g_Replay.frame = 12;
    g_Course.countdown = 30;
    place();
    EXPECT_EQ(g_Replay.frameCount, 0);
    EXPECT_EQ(g_Replay.frame, 0);
    EXPECT_EQ(g_Course.countdown, 0);
  }
}

// With the world's land released and the loaded mesh dropped, PlaceModels leaves x and z at 5 and
// -3 and StandingHeight gives 0. InitScene with 0 as its last argument still moves the core to the
// origin.
TEST_F(PlacementTest, WithoutALandTheModelsKeepTheirPlaceAndStandAtZeroHeight) {
  g_World.ReleaseLand();
  g_LoadedLand.mesh.reset();
  g_ModelTables.chips[0]->position = Vector3(5.0f, 2.0f, -3.0f);
  PlaceModels(records, scripts, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.x, 5.0f);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.z, -3.0f);
  EXPECT_FLOAT_EQ(StandingHeight(g_World, 0.0f, 0.0f), 0.0f);
  InitScene(records, scripts, 0.0f, 0);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.x, 0.0f);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.z, 0.0f);
}

}  // namespace
