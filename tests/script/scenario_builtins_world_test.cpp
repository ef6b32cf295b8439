/*
 * Checks the scenario built-ins that act on world-wide state: regulation flags set by name, key
 * locks, wind, system keys, ticks, the compass target, the script camera view and the land height
 * probe. Calls go to a RecordingScriptServices, whose call list, input state and view fields show
 * what each built-in asked of the host. One test swaps in a services whose land is a flat plane.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "model/compass_target.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/regulation.h"
#include "physics/wind.h"
#include "scenes/recording_script_services.h"
#include "scenario_fixture.h"

namespace {

class ScenarioWorldTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    // Every Call hands services_ to the built-in, so pointing it at this member makes its records
    // visible to the test.
    services_ = &services;
  }
  RecordingScriptServices services;
};

TEST_F(ScenarioWorldTest, SetRegChangesAFlagAndRefreshesTheMenuOnlyOnAChange) {
  // A name counts by its upper-case first letter: "G" acts like "Gravity", while a lower-case or
  // unknown first letter changes nothing.
  const struct {
    const char* name;
    double value;
    Regulation expected;
    int menuRefreshes;
  } cases[] = {
      {"Gravity", 0, {0, 1, 1, 1, 1, 1, 1}, 1},
      {"G", 1, {1, 1, 1, 1, 1, 1, 1}, 0},  // the value it has: no refresh
      {"gravity", 0, {1, 1, 1, 1, 1, 1, 1}, 0},  // only upper case counts
      {"Air", 0, {1, 0, 1, 1, 1, 1, 1}, 1},
      {"Torque", 0, {1, 1, 0, 1, 1, 1, 1}, 1},
      {"Jet", 0, {1, 1, 1, 0, 1, 1, 1}, 1},
      {"Unbreakable", 0, {1, 1, 1, 1, 0, 1, 1}, 1},
      {"Script", 0, {1, 1, 1, 1, 1, 0, 1}, 1},
      {"CCD", 0, {1, 1, 1, 1, 1, 1, 0}, 1},
      {"Xylophone", 0, {1, 1, 1, 1, 1, 1, 1}, 0},
      {"", 0, {1, 1, 1, 1, 1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the default Regulation, where every flag is 1, and from an empty call
    // record, so the refresh count belongs to this case alone.
    g_Regulation = Regulation{};
    services.calls.clear();
    EXPECT_EQ(Call("_SETREG", {std::string(c.name), c.value}).resultCount, 0);
    // The structs are compared byte by byte, so a change to any flag, including one no case names,
    // fails the test.
    EXPECT_EQ(std::memcmp(&g_Regulation, &c.expected, sizeof(Regulation)), 0);
    // The menu is refreshed once when a flag changes value, and not at all when the flag already
    // had that value.
    EXPECT_EQ(static_cast<int>(services.calls.size()), c.menuRefreshes);
  }
  // A NaN is not 0: the flag goes on.
  g_Regulation.jet = 0;
  Call("_SETREG", {std::string("J"), std::numeric_limits<double>::quiet_NaN()});
  EXPECT_EQ(g_Regulation.jet, 1);
  // A number in the place of the name changes no flag.
  Call("_SETREG", {5.0, 0.0});  // no name: nothing
  EXPECT_EQ(g_Regulation.gravity, 1);
}

TEST_F(ScenarioWorldTest, KeyLocks) {
  // Index -1 sets the lock on all keys.
  Call("_KEYLOCK", {-1.0, 1.0});
  for (const KeyBinding& key : g_ModelTables.keys) EXPECT_EQ(key.locked, 1);
  Call("_KEYLOCK", {3.0, 0.0});
  EXPECT_EQ(g_ModelTables.keys[3].locked, 0);
  EXPECT_EQ(g_ModelTables.keys[4].locked, 1);
  // Index 17 leaves key 16 locked.
  Call("_KEYLOCK", {17.0, 0.0});
  EXPECT_EQ(g_ModelTables.keys[16].locked, 1);
  // 16.9 selects key 16, and the lock value 2.7 is stored as 2.
  Call("_KEYLOCK", {16.9, 2.7});
  EXPECT_EQ(g_ModelTables.keys[16].locked, 2);
}

TEST_F(ScenarioWorldTest, WindSystemKeysTicksCompass) {
  Call("_SETWIND", {1.0, -2.0, 3.5});
  const ScenarioCall wind = Call("_GETWIND");
  ASSERT_EQ(wind.resultCount, 3);
  EXPECT_EQ(wind.results[2], 3.5);
  services.input.systemKeyHeld[2] = 1;
  services.input.systemKeyPressed[3] = 1;
  // _SKEY reads the held state and _SKEYDOWN the pressed state. Key 3 is pressed but not held, so
  // _SKEY gives 0 for it.
  EXPECT_EQ(Result("_SKEY", {2.0}), 1.0);
  EXPECT_EQ(Result("_SKEY", {3.0}), 0.0);
  EXPECT_EQ(Result("_SKEYDOWN", {3.0}), 1.0);
  EXPECT_EQ(Result("_SKEYUP", {3.0}), 0.0);
  // Key 4 has nothing set, and -1 is outside the keys; both read 0.
  EXPECT_EQ(Result("_SKEY", {4.0}), 0.0);
  EXPECT_EQ(Result("_SKEY", {-1.0}), 0.0);
  g_ModelTables.systemTicks = 1234;
  EXPECT_EQ(Result("_STICKS"), 1234.0);
  Call("_COMPASS", {1.0, 2.0, 3.0});
  EXPECT_EQ(g_CompassTarget, Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(ScenarioWorldTest, ViewBuiltinsStoreWhatTheyAreGiven) {
  // With the eye straight above the target, the view direction is -y, so the stored up vector is
  // -z.
  Call("_SETVIEW", {0.0, 10.0, 0.0, 0.0, 0.0, 0.0});  // straight down
  EXPECT_EQ(services.scriptView.up, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(services.viewMode, -1);
  EXPECT_TRUE(services.cameraDirty);
  Call("_SETVIEW", {0.0, 10.0, -10.0, 0.0, 0.0, 0.0});  // down at 45 degrees, looking along +z
  // Eye (0,10,-10) looking at the origin has direction (0,-1,1)/sqrt(2). The up vector
  // (0,1,1)/sqrt(2) is perpendicular to it.
  EXPECT_NEAR(services.scriptView.up.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(services.scriptView.up.z, std::sqrt(0.5f), 1e-6f);
  // Eye and target as given, read back in that order.
  Call("_SETVIEW", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
  EXPECT_EQ(services.scriptView.eye, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(services.scriptView.target, Vector3(4.0f, 5.0f, 6.0f));
  const ScenarioCall both = Call("_GETVIEW");
  ASSERT_EQ(both.resultCount, 6);
  // _GETVIEW returns the eye then the target, so the results read 1 to 6.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(both.results[i], i + 1.0) << i;
  Call("_SETVIEWUP", {0.5, 2.0, -3.0});  // not made unit length
  EXPECT_EQ(services.scriptView.up, Vector3(0.5f, 2.0f, -3.0f));
  // An eye on its target is stored as given; the camera guards its matrices.
  Call("_SETVIEW", {1.0, 2.0, 3.0, 1.0, 2.0, 3.0});
  EXPECT_EQ(services.scriptView.eye, services.scriptView.target);
  Call("_SETVIEWUP", {0.0, 0.0, 0.0});
  EXPECT_EQ(services.scriptView.up, Vector3());
  const ScenarioCall view = Call("_GETVIEW");
  ASSERT_EQ(view.resultCount, 6);
  EXPECT_EQ(view.results[0], 1.0);
  EXPECT_EQ(view.results[5], 3.0);
  Call("_SETVIEWZOOM", {200.0});
  EXPECT_EQ(Result("_GETVIEWZOOM"), 200.0);
  Call("_SETVIEWTYPE", {3.9});
  // 3.9 is stored as view type 3.
  EXPECT_EQ(Result("_GETVIEWTYPE"), 3.0);
}

// A services whose land is a plane at a given height, so that the ray's distance follows its origin.
class PlaneLandServices : public RecordingScriptServices {
 public:
  float LandRay(const Vector3& origin, const Vector3& direction) const override {
    RecordingScriptServices::LandRay(origin, direction);
    // The distance is the origin's height above the plane. _GETY returns the plane height for
    // every height, so it must take that distance back off the origin's y.
    return hasLand ? origin.y - height : kScriptLandRayMiss;
  }
  bool hasLand = true;
  float height = 0.0f;
};

TEST_F(ScenarioWorldTest, GetYTellsALandAtHeightZeroFromAMiss) {
  PlaneLandServices land;
  services_ = &land;
  // Height 0 is included so that land at zero is told apart from a miss, which _GETY reports as
  // -100000.
  for (float height : {0.0f, 12.5f, -40.0f, 1.0f}) {
    land.height = height;
    EXPECT_EQ(Result("_GETY", {3.0, 4.0}), height) << height;
  }
  land.hasLand = false;
  EXPECT_EQ(Result("_GETY", {3.0, 4.0}), -100000.0);
}

}  // namespace
