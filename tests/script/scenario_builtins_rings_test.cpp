#include <gtest/gtest.h>

#include <cmath>

#include "model/rings.h"
#include "physics/chip.h"
#include "scenario_fixture.h"

namespace {

class ScenarioRingsTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    ResetRings(g_Rings);
    // Ring 5 at (0, 10, 0), radius 2, facing along z.
    Call("_SETRING", {5.0, 0.0, 10.0, 0.0, 0.0, 0.0, 0.0, 2.0});
  }
  // Puts chip 1 at `to`, having come from `from` in the last step.
  void Move(const Vector3& from, const Vector3& to) {
    g_ModelTables.chips[1]->previousPosition = from;
    g_ModelTables.chips[1]->position = to;
  }
};

TEST_F(ScenarioRingsTest, SetAndGet) {
  Call("_SETRING", {7.0, 1.0, 2.0, 3.0, 10.0, 20.0, 30.0, 4.5});
  const ScenarioCall got = Call("_GETRING", {7.0});
  ASSERT_EQ(got.resultCount, 7);
  const double expected[] = {1, 2, 3, 10, 20, 30, 4.5};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got.results[i], expected[i]);
  EXPECT_EQ(Call("_GETRING", {100.0}).resultCount, 0);
  EXPECT_EQ(Call("_GETRING", {-1.0}).resultCount, 0);
  Call("_SETRINGSTATE", {7.0, 2.9});
  EXPECT_EQ(Result("_GETRINGSTATE", {7.0}), 2.0);
  EXPECT_EQ(Result("_GETRINGSTATE", {100.0}), 0.0);
  Call("_SETRINGCOLOR", {7.0, 1.0, 0.5, 0.25});
  EXPECT_EQ(g_Rings[7].colour[0], 1.0f);
  EXPECT_EQ(g_Rings[7].colour[1], 0.5f);
  EXPECT_EQ(g_Rings[7].colour[2], 0.25f);
  Call("_SETRING", {100.0, 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 1.0});  // out of range: nothing
}

TEST_F(ScenarioRingsTest, CheckInsideIsStrict) {
  const struct {
    const char* name;
    Vector3 at;
    double expected;
  } cases[] = {
      {"centre", {0, 10, 0}, 1},
      {"inside", {1.9f, 10, 0}, 1},
      {"on the radius", {2, 10, 0}, 0},
      {"beyond", {0, 13, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Move(c.at, c.at);
    EXPECT_EQ(Result("_CHECK", {5.0, 1.0}), c.expected);
  }
  EXPECT_EQ(Result("_CHECK", {100.0, 1.0}), 0.0);
  EXPECT_EQ(Result("_CHECK", {5.0, 9.0}), 0.0);
}

TEST_F(ScenarioRingsTest, CheckTwoCountsPassagesThroughTheDisc) {
  const struct {
    const char* name;
    Vector3 from, to;
    double expected;
  } cases[] = {
      {"through the centre", {0, 10, -1}, {0, 10, 1}, 1},
      {"backwards through it", {0, 10, 1}, {0, 10, -1}, 1},
      {"crossing on the radius", {2, 10, -1}, {2, 10, 1}, 1},
      {"crossing beyond the radius", {2.1f, 10, -1}, {2.1f, 10, 1}, 0},
      {"stopping short", {0, 10, -2}, {0, 10, -1}, 0},
      {"ending on the disc", {0, 10, -1}, {0, 10, 0}, 1},
      {"at rest off the plane", {0, 10, 1}, {0, 10, 1}, 0},
      {"at rest in the plane", {0, 11, 0}, {0, 11, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Move(c.from, c.to);
    EXPECT_EQ(Result("_CHECK2", {5.0, 1.0}), c.expected);
  }
  // A ring turned 90 degrees about y faces along x.
  Call("_SETRING", {5.0, 0.0, 10.0, 0.0, 0.0, 90.0, 0.0, 2.0});
  Move({-1, 10, 0}, {1, 10, 0});
  EXPECT_EQ(Result("_CHECK2", {5.0, 1.0}), 1.0);
  Move({0.5f, 10, -1}, {0.5f, 10, 1});  // along the disc's plane, beside it
  EXPECT_EQ(Result("_CHECK2", {5.0, 1.0}), 0.0);
  // Turned 90 degrees about x and then 90 about z it faces along x as well: about x alone it would
  // face along y, about z alone (or in the other order) along y or z.
  Call("_SETRING", {5.0, 0.0, 10.0, 0.0, 90.0, 0.0, 90.0, 2.0});
  const struct {
    const char* name;
    Vector3 from, to;
    double expected;
  } turned[] = {
      {"along x through the centre", {-1, 10, 0}, {1, 10, 0}, 1},
      {"along y beside the centre", {0.5f, 9, 0}, {0.5f, 11, 0}, 0},
      {"along z beside the centre", {0.5f, 10, -1}, {0.5f, 10, 1}, 0},
  };
  for (const auto& c : turned) {
    SCOPED_TRACE(c.name);
    Move(c.from, c.to);
    EXPECT_EQ(Result("_CHECK2", {5.0, 1.0}), c.expected);
  }
}

TEST_F(ScenarioRingsTest, ObjectChecks) {
  ASSERT_EQ(Result("_ADDBALL", {0.5, 0.0, 10.0, 1.0, 1.0}), 0.0);
  g_World.objects[0]->previousPosition = Vector3(0, 10, -1);
  EXPECT_EQ(Result("_CHECKOBJ", {5.0, 0.0}), 1.0);
  EXPECT_EQ(Result("_CHECK2OBJ", {5.0, 0.0}), 1.0);
  EXPECT_EQ(Result("_CHECKOBJ", {5.0, 1.0}), 0.0);  // an empty slot
  // Pausing sets every previous position to the position: no passage.
  Call("_PAUSE");
  EXPECT_EQ(Result("_CHECK2OBJ", {5.0, 0.0}), 0.0);
  EXPECT_EQ(g_World.paused, 1);
  Call("_PLAY");
  EXPECT_EQ(g_World.paused, 0);
}

}  // namespace
