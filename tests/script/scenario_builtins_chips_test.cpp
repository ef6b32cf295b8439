/*
 * Tests the scenario built-ins that read and change the chips of the fixture's model. The model
 * has chips 0 to 3: the core 0 has children 1 and 2, and chip 3 hangs under chip 2 as a wheel on a
 * hub. Each built-in is invoked through Result or Call with numbers and strings. Out-of-range
 * chips, unknown or lower-case keys, and non-string keys are checked next to the valid cases. The
 * tests cover the effects on the world as well: joints restored, trees warped and turned, impulses
 * scaled by g_World.dt, and chips added up to the joint and model limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/model_variables.h"
#include "physics/chip.h"
#include "scenario_fixture.h"

namespace {

using ScenarioChipsTest = ScenarioFixture;
// Marks a case where the built-in returns no result; Result then reads as NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(ScenarioChipsTest, GetReadsParametersByKey) {
  g_ModelTables.chips[1]->effect = 3.0f;
  g_ModelTables.chips[1]->option = 2.0f;
  g_ModelTables.chips[1]->power = 4.5f;
  g_ModelTables.chips[1]->color = 0x123456;
  g_ModelTables.chips[1]->user1 = 6.0f;
  g_ModelTables.chips[1]->user2 = 7.0f;
  g_ModelTables.chips[3]->ownSlot->brake = 8.0f;
  const struct {
    double chip;
    const char* key;
    // Compared with isnan, since NaN never equals itself.
    double expected;  // NaN: no result
  } cases[] = {
      {1, "ANGLE", 30},    {1, "DIR", 2},          {1, "EFFECT", 3},     {1, "PARENT", 0},
      {1, "TOP", 0},       {1, "SPRING", 1},       {1, "DUMPER", 0.5},   {1, "DAMPER", 0.5},
      {0, "ANGLE", 0},     {0, "PARENT", -1},      {1, "dir", 0},        {1, "NOSUCH", 0},
      {3, "PARENT", 2},    {2, "DIR", 3},          {4, "DIR", kNaN},     {-1, "DIR", kNaN},
      {kNaN, "PARENT", -1},  // a NaN index reads chip 0
      {1, "OPTION", 2},    {1, "POWER", 4.5},      {1, "COLOR", 0x123456}, {1, "USER1", 6},
      {1, "USER2", 7},     {3, "BRAKE", 8},        {0, "BRAKE", 0},      {3, "TOP", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " of " + std::to_string(c.chip));
    // An unknown or lower-case key on a valid chip gives 0, while a chip outside 0..3 gives no
    // result at all. A NaN chip index is read as chip 0, whose PARENT is -1.
    const double result = Result("_GET", {c.chip, std::string(c.key)});
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(result));
    } else {
      EXPECT_DOUBLE_EQ(result, c.expected);
    }
  }
  // A key that is no string matches nothing.
  EXPECT_EQ(Result("_GET", {1.0, 5.0}), 0.0);
}

TEST_F(ScenarioChipsTest, SetWritesParametersAndJoints) {
  // Each key reaches its own field: distinct values, read back from the chip and its joint.
  const struct {
    double chip;
    const char* key;
    float value;
    // Each case carries its own reader, so one loop can check chip fields and joint fields alike.
    float (*read)(const Chip&);
  } keys[] = {
      {1, "EFFECT", 11, [](const Chip& c) { return c.effect; }},
      {1, "POWER", 12, [](const Chip& c) { return c.power; }},
      {1, "COLOR", 13, [](const Chip& c) { return c.color; }},
      {1, "USER1", 14, [](const Chip& c) { return c.user1; }},
      {1, "USER2", 15, [](const Chip& c) { return c.user2; }},
      {1, "ANGLE", 16, [](const Chip& c) { return c.ownSlot->angle; }},
      {1, "SPRING", 0.25f, [](const Chip& c) { return c.ownSlot->spring; }},
      {1, "DAMPER", 0.75f, [](const Chip& c) { return c.ownSlot->damper; }},
      {1, "DUMPER", 0.125f, [](const Chip& c) { return c.ownSlot->damper; }},
      {3, "BRAKE", 17, [](const Chip& c) { return c.ownSlot->brake; }},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    // DAMPER and DUMPER both write the joint's damper, which is why each is read back in its own
    // iteration.
    Call("_SET", {k.chip, std::string(k.key), double(k.value)});
    EXPECT_EQ(k.read(*g_ModelTables.chips[static_cast<int>(k.chip)]), k.value);
  }
  EXPECT_EQ(g_ModelTables.chips[1]->effect, 11.0f);  // no later key wrote over another's field
  EXPECT_EQ(g_ModelTables.chips[1]->user1, 14.0f);

  Call("_SET", {1.0, std::string("ANGLE"), 45.0});
  Call("_SET", {1.0, std::string("USER1"), 7.0});
  // Chip 0 has no own joint, so BRAKE on it changes nothing.
  Call("_SET", {0.0, std::string("BRAKE"), 9.0});  // the core has no joint: nothing
  Call("_SET", {9.0, std::string("POWER"), 9.0});  // out of range: nothing
  EXPECT_EQ(g_ModelTables.chips[1]->ownSlot->angle, 45.0f);
  EXPECT_EQ(g_ModelTables.chips[1]->user1, 7.0f);
  EXPECT_EQ(Result("_GET", {1.0, std::string("ANGLE")}), 45.0);
  // Beyond the float range a value becomes an infinity rather than undefined behaviour.
  Call("_SET", {1.0, std::string("POWER"), 1e300});
  EXPECT_TRUE(std::isinf(g_ModelTables.chips[1]->power));
}

TEST_F(ScenarioChipsTest, WheelOptionResetsTheModel) {
  g_ModelTables.variables[0].value = 9.0f;
  // Setting OPTION on wheel chip 3 stores the option and resets the model's variables. Variable 0
  // drops from 9 to 5 and is marked changed.
  Call("_SET", {3.0, std::string("OPTION"), 1.0});
  EXPECT_EQ(g_ModelTables.chips[3]->option, 1.0f);
  EXPECT_EQ(g_ModelTables.variables[0].value, 5.0f);
  EXPECT_EQ(g_ModelTables.variables[0].changed, 1);
}

TEST_F(ScenarioChipsTest, GetChild) {
  // Children are numbered from 0 in the parent's order. Index 2 of the core, index 12, and any
  // index on missing chip 4 give -1.
  EXPECT_EQ(Result("_GETCHILD", {0.0, 0.0}), 1.0);
  EXPECT_EQ(Result("_GETCHILD", {0.0, 1.0}), 2.0);
  EXPECT_EQ(Result("_GETCHILD", {0.0, 2.0}), -1.0);
  EXPECT_EQ(Result("_GETCHILD", {0.0, 12.0}), -1.0);
  EXPECT_EQ(Result("_GETCHILD", {4.0, 0.0}), -1.0);
}

TEST_F(ScenarioChipsTest, GetHitByKind) {
  g_ModelTables.chips[1]->hitLand = 2;
  g_ModelTables.chips[1]->hitBullet = 5;
  g_ModelTables.chips[1]->hitObject = 3;
  g_ModelTables.chips[1]->hitChip = 4;
  EXPECT_EQ(Result("_GETHIT", {1.0, std::string("LAND")}), 2.0);
  EXPECT_EQ(Result("_GETHIT", {1.0, std::string("OBJ")}), 3.0);
  EXPECT_EQ(Result("_GETHIT", {1.0, std::string("CHIP")}), 4.0);
  EXPECT_EQ(Result("_GETHIT", {1.0, std::string("BULLET")}), 5.0);
  // Kinds are matched case-sensitively: "land" gives 0, while chip 7, which does not exist, gives
  // no result.
  EXPECT_EQ(Result("_GETHIT", {1.0, std::string("land")}), 0.0);
  EXPECT_TRUE(std::isnan(Result("_GETHIT", {7.0, std::string("LAND")})));
}

TEST_F(ScenarioChipsTest, ResetPutsASubtreeBackAtItsJoints) {
  Chip& hub = *g_ModelTables.chips[2];
  Chip& wheel = *g_ModelTables.chips[3];
  const Vector3 placed = wheel.position;
  // Detaches the wheel and disturbs its state, position, momentum and strength, so that _RESET has
  // something to restore.
  g_World.Detach(&wheel);
  wheel.state = ChipState::kReleased;
  wheel.position += Vector3(5, 0, 0);
  wheel.momentum = Vector3(1, 2, 3);
  wheel.strength = 5.0f;
  EXPECT_EQ(Call("_RESET", {9.0}).resultCount, 0);  // out of range: nothing
  EXPECT_EQ(wheel.parent, nullptr);
  // Resetting hub 2 resets its subtree, so the detached wheel returns under the hub with the core
  // as root. Its strength goes to 10000, its momentum to zero, and its position back to where it
  // was placed, within 1e-4.
  EXPECT_EQ(Call("_RESET", {2.0}).resultCount, 0);
  EXPECT_EQ(wheel.parent, &hub);
  EXPECT_EQ(wheel.root, g_ModelTables.chips[0]);
  EXPECT_EQ(wheel.state, ChipState::kInTree);
  EXPECT_EQ(wheel.strength, 10000.0f);
  EXPECT_EQ(wheel.momentum, Vector3());
  EXPECT_NEAR((wheel.position - placed).Length(), 0.0f, 1e-4f);
}

TEST_F(ScenarioChipsTest, WarpMovesTheWholeTreeByItsRoot) {
  const Vector3 offset = g_ModelTables.chips[3]->position - g_ModelTables.chips[0]->position;
  // Naming chip 3 moves its root, the core, to (10, 20, 30) and carries the whole tree by the same
  // offset.
  Call("_WARP", {3.0, 10.0, 20.0, 30.0});
  EXPECT_EQ(g_ModelTables.chips[0]->position.x, 10.0f);
  EXPECT_EQ(g_ModelTables.chips[0]->position.y, 20.0f);
  EXPECT_EQ(g_ModelTables.chips[0]->position.z, 30.0f);
  EXPECT_NEAR((g_ModelTables.chips[3]->position - g_ModelTables.chips[0]->position - offset).Length(), 0.0f, 1e-4f);
  // previousPosition moves with the position, so the warp adds no motion between frames. The frame
  // counter is set to -1.
  EXPECT_EQ(g_ModelTables.chips[3]->previousPosition.x, g_ModelTables.chips[3]->position.x);  // no motion segment
  EXPECT_EQ(g_World.frameCounter, -1);
}

TEST_F(ScenarioChipsTest, DirectGivesTheRootItsOrientation) {
  // _DIRECT on chip 1 sets the root's orientation. A 90-degree turn about y gives m11 = 0 and m13
  // = -1.
  Call("_DIRECT", {1.0, 0.0, 90.0, 0.0});
  const Matrix4& r = g_ModelTables.chips[0]->rotation;
  EXPECT_NEAR(r.m11, 0.0f, 1e-6f);
  EXPECT_NEAR(r.m13, -1.0f, 1e-6f);
  Call("_DIRECT", {1.0, 0.0, 90.0, 0.0});  // the same orientation again: no further turn
  EXPECT_NEAR(g_ModelTables.chips[0]->rotation.m13, -1.0f, 1e-6f);
  // _ROTATE adds 90 degrees to the current 90, so m11 becomes -1.
  Call("_ROTATE", {1.0, 0.0, 90.0, 0.0});  // a turn adds to it
  EXPECT_NEAR(g_ModelTables.chips[0]->rotation.m11, -1.0f, 1e-6f);
}

TEST_F(ScenarioChipsTest, ForceAndTorqueAddImpulses) {
  Call("_FORCE", {1.0, 100.0, 300.0, -200.0});
  // Each component is added to the momentum as force times g_World.dt. For example, 100 becomes
  // 100 * dt.
  EXPECT_NEAR(g_ModelTables.chips[1]->momentum.x, 100.0f * g_World.dt, 1e-6f);
  EXPECT_NEAR(g_ModelTables.chips[1]->momentum.y, 300.0f * g_World.dt, 1e-6f);
  EXPECT_NEAR(g_ModelTables.chips[1]->momentum.z, -200.0f * g_World.dt, 1e-6f);
  Call("_TORQUE", {0.0, -10.0, 20.0, 30.0});
  EXPECT_NEAR(g_ModelTables.chips[0]->angularMomentum.x, -10.0f * g_World.dt, 1e-6f);
  EXPECT_NEAR(g_ModelTables.chips[0]->angularMomentum.y, 20.0f * g_World.dt, 1e-6f);
  EXPECT_NEAR(g_ModelTables.chips[0]->angularMomentum.z, 30.0f * g_World.dt, 1e-6f);
  // Called on chip 3, _ENERVATE also clears chip 1's momentum and the core's angular momentum, so
  // it acts on the whole tree.
  Call("_ENERVATE", {3.0});
  EXPECT_EQ(g_ModelTables.chips[1]->momentum.y, 0.0f);
  EXPECT_EQ(g_ModelTables.chips[0]->angularMomentum.z, 0.0f);
}

TEST_F(ScenarioChipsTest, AddChipTable) {
  const struct {
    const char* name;
    double parent;
    const char* type;
    const char* dir;
    double expected;
    int addedChips;
  } cases[] = {
      {"a chip on the north side", 0, "CHIP", "N", 4, 1},
      {"S and any other direction join on the south", 1, "JET", "X", 4, 1},
      {"a wheel returns the wheel, the hub before it", 0, "WHEEL", "W", 5, 2},
      {"a type not in the list adds nothing", 0, "CORE", "N", 3, 0},
      {"lower case is no type", 0, "chip", "N", 3, 0},
      {"a parent out of range", 4, "CHIP", "N", -1, 0},
      {"a negative parent", -1, "CHIP", "N", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the four-chip fixture before each case, so every expected index starts from chip
    // count 4.
    SetUp();
    EXPECT_EQ(Result("_ADDCHIP", {c.parent, std::string(c.type), std::string(c.dir), 15.0}), c.expected);
    EXPECT_EQ(g_ModelTables.chipCount, 4 + c.addedChips);
    // The world's chip count is checked to follow the model's after every call.
    EXPECT_EQ(g_World.chipCount, g_ModelTables.chipCount);
  }
  SetUp();
  Call("_ADDCHIP", {1.0, std::string("COWL"), std::string("E"), 0.0});
  EXPECT_EQ(g_ModelTables.chips[4]->parent, g_ModelTables.chips[1]);
  // Direction E is stored as 3, and a COWL gets a fixed joint.
  EXPECT_EQ(g_ModelTables.chips[4]->direction, 3);
  EXPECT_EQ(g_ModelTables.chips[4]->ownSlot->kind, JointKind::kFixed);
  SetUp();
  Call("_ADDCHIP", {0.0, std::string("RLW"), std::string("S"), 20.0});
  EXPECT_EQ(g_ModelTables.chips[4]->type, ChipType::kHub);
  // The angle argument, 20, goes to the hub's joint, and the RLW chip hangs under the hub.
  EXPECT_EQ(g_ModelTables.chips[4]->ownSlot->angle, 20.0f);
  EXPECT_EQ(g_ModelTables.chips[5]->type, ChipType::kRlw);
  EXPECT_EQ(g_ModelTables.chips[5]->parent, g_ModelTables.chips[4]);
}

TEST_F(ScenarioChipsTest, AddChipUpToTheLimits) {
  // A parent holds 12 children: the 13th chip is refused and nothing changes.
  for (int i = 2; i < Chip::kMaxJoints; ++i) EXPECT_EQ(Result("_ADDCHIP", {0.0, std::string("CHIP"), std::string("N"), 0.0}), 2 + i);
  EXPECT_EQ(g_ModelTables.chips[0]->childCount, 12);
  EXPECT_EQ(Result("_ADDCHIP", {0.0, std::string("CHIP"), std::string("N"), 0.0}), -1);
  // The fixture's 4 chips plus 10 children give 14, unchanged by the refused call.
  EXPECT_EQ(g_ModelTables.chipCount, 14);

  // A chain up to the model's 511 chips; a wheel needs two places, a chip one.
  int last = 1;
  while (g_ModelTables.chipCount < kMaxModelChips - 1) last = static_cast<int>(Result("_ADDCHIP", {double(last), std::string("CHIP"), std::string("N"), 0.0}));
  EXPECT_EQ(g_ModelTables.chipCount, 510);
  // A wheel needs a hub and a wheel, so it is refused while a single plain chip at index 510 still
  // fits.
  EXPECT_EQ(Result("_ADDCHIP", {0.0 + last, std::string("WHEEL"), std::string("N"), 0.0}), -1);
  EXPECT_EQ(g_ModelTables.chipCount, 510);
  EXPECT_EQ(Result("_ADDCHIP", {0.0 + last, std::string("CHIP"), std::string("N"), 0.0}), 510);
  // The model is now full at kMaxModelChips, so even a plain chip is refused.
  EXPECT_EQ(Result("_ADDCHIP", {510.0, std::string("CHIP"), std::string("N"), 0.0}), -1);
  EXPECT_EQ(g_ModelTables.chipCount, kMaxModelChips);
  EXPECT_EQ(g_World.chipCount, kMaxModelChips);
  EXPECT_EQ(g_ModelTables.chips[510]->parent, g_ModelTables.chips[509]);
}

}  // namespace
