/*
 * Checks how chips are built and set up: the keyword table, `CreateChip`, contact points, options
 * and the direction helpers. The fixture's `Make` creates each chip and counts it in the global
 * `g_ModelTables`, so every chip a test makes stays in that table, and the tests check that the
 * newest chip sits at index `chipCount - 1`. `SetupContactPoints` and `SetChipOption` then change
 * a chip that `Make` has already created.
 */
#include "model/chip_factory.h"

#include <gtest/gtest.h>

#include "model/model_chips.h"
#include "physics/world.h"

namespace {

class ChipFactoryTest : public ::testing::Test {
 protected:
  // The count goes up only when `CreateChip` succeeds, so an unknown kind such as 99 returns null
  // and leaves `chipCount` as it was.
  Chip* Make(int kind, int direction = kDirectionN) {
    Chip* chip = CreateChip(kind, direction);
    if (chip) ++g_ModelTables.chipCount;
    return chip;
  }
};

TEST_F(ChipFactoryTest, TypeTable) {
  struct Row {
    const char* keyword;
    ChipType type;
    BodyKind bodyKind;
    CollisionShape shape;
    Vector3 size;
    float density, restitution, friction, friction2, drag;
    int variant;
  };
  const Row rows[] = {
      {"CORE", ChipType::kCore, BodyKind::kCore, CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 700, 0.2f, 0.3f, 0.2f, 1.0f, 0},
      {"RUDDER", ChipType::kRudder, BodyKind::kRudder, CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 700, 0.2f, 0.3f, 0.2f, 1.0f, 0},
      {"WHEEL", ChipType::kWheel, BodyKind::kWheel, CollisionShape::kCylinder, {0.6f, 0.1f, 0.6f}, 1300, 0.01f, 1.5f, 0.9f, 0.05f, 0},
      {"JET", ChipType::kJet, BodyKind::kJet, CollisionShape::kCylinder, {0.6f, 0.1f, 0.6f}, 1300, 0.2f, 0.3f, 0.1f, 0.0f, 0},
      {"WEIGHT", ChipType::kWeight, BodyKind::kWeight, CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 2800, 0.1f, 2.2f, 1.0f, 1.0f, 0},
      {"COWL", ChipType::kCowl, BodyKind::kCowl, CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 0, 0.2f, 0.0f, 0.0f, 0.0f, 0},
      {"ARM", ChipType::kArm, BodyKind::kArm, CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 1400, 0.2f, 0.8f, 0.6f, 0.7f, 0},
      {"TRIMF", ChipType::kTrimF, BodyKind::kTrimF, CollisionShape::kBox, {0.6f, 0.05f, 0.6f}, 700, 0.1f, 0.8f, 0.6f, 0.0f, 1},
  };
  // Each keyword is looked up, and a chip of its kind is made facing E. Its fields are compared
  // with the row, and its mass must equal density times volume within 1e-3.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keyword);
    const ChipTypeInfo* info = FindChipType(row.keyword);
    ASSERT_NE(info, nullptr);
    Chip* chip = Make(info->kind, kDirectionE);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(g_ModelTables.chips[g_ModelTables.chipCount - 1], chip);
    EXPECT_EQ(chip->type, row.type);
    EXPECT_EQ(chip->bodyKind, row.bodyKind);
    EXPECT_EQ(chip->shape, row.shape);
    EXPECT_EQ(chip->size, row.size);
    EXPECT_FLOAT_EQ(chip->density, row.density);
    EXPECT_NEAR(chip->mass, row.density * chip->volume, 1e-3f);
    EXPECT_EQ(chip->restitution, row.restitution);
    EXPECT_EQ(chip->friction, row.friction);
    EXPECT_EQ(chip->friction2, row.friction2);
    EXPECT_EQ(chip->drag, row.drag);
    EXPECT_EQ(chip->variant, row.variant);
    // A CORE keeps direction 0 whatever direction it is given. Every other type keeps E.
    EXPECT_EQ(chip->direction, row.type == ChipType::kCore ? 0 : kDirectionE);
  }
  // The CORE is the first chip this test makes, so the table is expected to start empty and to
  // hold the CORE at index 0.
  EXPECT_EQ(g_ModelTables.chips[0]->position, Vector3(0.0f, 5.0f, 0.0f));  // a CORE starts above the ground
  EXPECT_EQ(FindChipType("WING"), nullptr);
  EXPECT_EQ(FindChipType(""), nullptr);  // the hub has no keyword
  EXPECT_EQ(Make(99), nullptr);
}

TEST_F(ChipFactoryTest, ContactPointsLeaveOutTheJoinedSide) {
  struct Row {
    int direction;
    int axis;      // 0 x, 2 z: the axis of the joined side
    float side;    // its sign
    int points[6];  // of the full set, in order
  };
  // The child's anchor lies on the joined side: S at -z, W at -x, N at +z, E at +x.
  const Row rows[] = {{kDirectionS, 2, -1, {3, 2, 0, 4, 7, 8}},
                      {kDirectionW, 0, -1, {0, 3, 1, 4, 5, 8}},
                      {kDirectionN, 2, 1, {1, 0, 2, 5, 6, 8}},
                      {kDirectionE, 0, 1, {2, 1, 3, 6, 7, 8}}};
  // The panels: CHIP, FRAME, WEIGHT and COWL.
  for (const int kind : {1, 33, 8, 9}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", direction " << row.direction);
      Chip* chip = Make(kind, row.direction);
      ASSERT_NE(chip, nullptr);
      // Of the full set, six points stay active and attached: those lying on or away from the
      // joined side. For N the axis is z and the sign is +1, so each kept point must have z ≤ 0.
      SetupContactPoints(*chip, row.direction);
      ASSERT_EQ(chip->pointsActive.count, 6);
      ASSERT_EQ(chip->pointsAttached.count, 6);
      for (int k = 0; k < 6; ++k) {
        const Vector3& p = chip->pointsActive.points[k];
        // The order of the kept points matters: `row.points` lists them by their index in
        // `pointsAll`.
        EXPECT_EQ(p, chip->pointsAll.points[row.points[k]]);
        EXPECT_EQ(chip->pointsAttached.points[k], p);
        EXPECT_LE((row.axis == 0 ? p.x : p.z) * row.side, 0.0f);
      }
    }
  }
  // Every other type keeps its full set: JET, TRIM, RUDDER, ARM, RUDDERF and TRIMF.
  for (const int kind : {7, 6, 2, 10, 34, 35}) {
    SCOPED_TRACE(kind);
    Chip* chip = Make(kind, kDirectionN);
    ASSERT_NE(chip, nullptr);
    // For these kinds the active and attached sets keep the same count as the full set.
    SetupContactPoints(*chip, kDirectionN);
    EXPECT_EQ(chip->pointsActive.count, chip->pointsAll.count);
    EXPECT_EQ(chip->pointsAttached.count, chip->pointsAll.count);
  }
}

TEST_F(ChipFactoryTest, Options) {
  Chip* wheel = Make(4);
  // For a wheel, option 1.0 gives size 0.9 × 0.044444446 × 0.9 with restitution 0, and option 2.0
  // gives 1.2 × 0.025 × 1.2.
  SetChipOption(*wheel, 1.0f);
  EXPECT_EQ(wheel->size, Vector3(0.9f, 0.044444446f, 0.9f));
  EXPECT_EQ(wheel->restitution, 0.0f);
  EXPECT_EQ(wheel->friction, 1.0f);
  EXPECT_EQ(wheel->friction2, 0.9f);
  EXPECT_EQ(wheel->pointsActive.count, wheel->pointsAll.count);
  SetChipOption(*wheel, 2.0f);
  EXPECT_EQ(wheel->size, Vector3(1.2f, 0.025f, 1.2f));
  // Option 1.5 gives back the default size of 0.6 × 0.1 × 0.6, but the restitution set by the
  // earlier option stays at 0.
  SetChipOption(*wheel, 1.5f);
  EXPECT_EQ(wheel->size, Vector3(0.6f, 0.1f, 0.6f));
  EXPECT_EQ(wheel->restitution, 0.0f);  // the contact values of an option stay
  EXPECT_EQ(wheel->option, 1.5f);

  Chip* frame = Make(33);
  // On a frame, option 2.0 gives `ghost` 0 and option 1.0 gives `ghost` 1.
  SetChipOption(*frame, 2.0f);
  EXPECT_EQ(frame->ghost, 0);
  SetChipOption(*frame, 1.0f);
  EXPECT_EQ(frame->ghost, 1);

  Chip* cowl = Make(9);
  SetChipOption(*cowl, 1.0f);
  EXPECT_EQ(cowl->variant, 1);
  // On a cowl, option 2.0 makes a cylinder with zero density and therefore zero mass.
  SetChipOption(*cowl, 2.0f);
  EXPECT_EQ(cowl->shape, CollisionShape::kCylinder);
  EXPECT_EQ(cowl->density, 0.0f);
  EXPECT_EQ(cowl->mass, 0.0f);

  Chip* arm = Make(10);
  SetChipOption(*arm, 50000.0f);
  EXPECT_EQ(arm->armEnergyMax, 50000.0f);
}

TEST_F(ChipFactoryTest, Directions) {
  EXPECT_EQ(DirectionFromLetter('S'), kDirectionS);
  EXPECT_EQ(DirectionFromLetter('E'), kDirectionE);
  // A letter that names no direction gives -1, and a code with no letter, such as 7, gives a
  // space.
  EXPECT_EQ(DirectionFromLetter('C'), -1);
  EXPECT_EQ(DirectionLetter(kDirectionW), 'W');
  EXPECT_EQ(DirectionLetter(7), ' ');
  // `DirectionOf` treats -1 as N. The anchor for S lies 0.3 along -z, on the joined side.
  EXPECT_EQ(DirectionOf(-1).code, kDirectionN);
  EXPECT_EQ(DirectionOf(kDirectionS).anchorChild, Vector3(0.0f, 0.0f, -0.3f));
}

}  // namespace
