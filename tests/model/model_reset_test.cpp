/*
 * Checks how the loaded model is reset, copied and restored. ResetVehicle keeps x and z, lifts the
 * model, turns it by the heading, poses every child at its joint and restarts the counters and the
 * random generator. ResetVehicleToDefaults stays in place and brings variables back to their
 * defaults. CopyChipArrayLinked makes a copy whose links stay inside the copy, and
 * RestoreAfterLogLoad brings back the start tick and start values and gathers land near the model.
 * The fixture reloads the basic model before each test.
 */
#include "model/model_reset.h"

#include <gtest/gtest.h>

#include <set>

#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/land_mesh.h"
#include "base/random.h"
#include "physics/world.h"
#include "tests/model/model_summary.h"

namespace {

class ModelResetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadModelFile(model_test::BasicModelPath().c_str(), false), kModelOk); }
};

// Every child sits at its joint: the two anchors meet.
void ExpectPosedAtJoints() {
  // For each chip with a parent, the parent's anchor and the child's anchor are each rotated by
  // their chip's rotation and added to its position. The two world points must lie within 1e-5 of
  // each other; chips with no parent are skipped.
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    const Chip& c = *g_ModelTables.chips[i];
    if (c.parent == nullptr) continue;
    const Vector3 a = c.parent->position.Add(c.ownSlot->anchorParent.TransformCoord(c.parent->rotation));
    const Vector3 b = c.position.Add(c.ownSlot->anchorChild.TransformCoord(c.rotation));
    EXPECT_NEAR(a.Sub(b).Length(), 0.0f, 1e-5f) << i;
  }
}

TEST_F(ModelResetTest, ResetVehicleRaisesTurnsAndSeeds) {
  Chip& root = *g_ModelTables.chips[0];
  root.position = Vector3(1.0f, 3.0f, 2.0f);
  g_ModelTables.ticks = 50;
  g_World.breakable = 1;
  g_World.frameCounter = 7;
  ResetVehicle(g_World, g_ModelTables, 0, 0.5f);
  EXPECT_EQ(g_ModelTables.ticks, 0);
  EXPECT_EQ(g_ModelTables.breakGraceFrames, 90);
  EXPECT_EQ(g_World.breakable, 0);
  EXPECT_EQ(g_World.frameCounter, 0);
  EXPECT_EQ(root.position.x, 1.0f);
  EXPECT_EQ(root.position.z, 2.0f);
  EXPECT_GT(root.treeRadius, 1.0f);
  // The height is the old y plus the tree radius plus 0.5; with a radius of 2, for example, y goes
  // from 3 to 5.5.
  EXPECT_FLOAT_EQ(root.position.y, 3.0f + root.treeRadius + 0.5f);
  EXPECT_EQ(root.rotation, Matrix4::Identity().RotateY(0.5f));
  ExpectPosedAtJoints();
  // The generator starts again from 0 at every reset.
  const int first = Rand();
  const int second = Rand();
  ResetVehicle(g_World, g_ModelTables, 0, 0.5f);
  EXPECT_EQ(Rand(), first);
  EXPECT_EQ(Rand(), second);
}

TEST_F(ModelResetTest, ResetToDefaultsStaysInPlace) {
  Chip& root = *g_ModelTables.chips[0];
  root.position = Vector3(4.0f, -2.0f, 1.0f);
  const int steer = FindVariable(g_ModelTables, "STEER");
  g_ModelTables.variables[steer].defaultValue = 12.0f;
  g_ModelTables.variables[steer].value = -30.0f;
  ResetVehicleToDefaults(g_World, g_ModelTables, 0, 1.0f);
  // The position stays exactly where it was, while the rotation is replaced by a turn of the given
  // heading.
  EXPECT_EQ(root.position, Vector3(4.0f, -2.0f, 1.0f));
  EXPECT_EQ(root.rotation, Matrix4::Identity().RotateY(1.0f));
  // STEER returns from -30 to its default of 12, and the rudders bound to it take 12 as their
  // angle.
  EXPECT_EQ(g_ModelTables.variables[steer].value, 12.0f);
  for (int i = 0; i < g_ModelTables.chipCount; ++i)
    if (g_ModelTables.chips[i]->type == ChipType::kRudder) {
      EXPECT_EQ(g_ModelTables.chips[i]->ownSlot->angle, 12.0f);
    }
  EXPECT_EQ(g_ModelTables.breakGraceFrames, 90);
  ExpectPosedAtJoints();
}

TEST_F(ModelResetTest, LinkedCopyNeverPointsIntoItsSource) {
  // One chip broken off, so that a slot holds a detached child.
  Chip* rudder = nullptr;
  for (int i = 0; i < g_ModelTables.chipCount && rudder == nullptr; ++i)
    if (g_ModelTables.chips[i]->type == ChipType::kRudder) rudder = g_ModelTables.chips[i];
  // Detaching a rudder leaves a slot with a detached child, so that link is copied as well.
  g_World.Detach(rudder);
  CopyChipArrayLinked(g_World, g_World.savedChips, g_World.chips);
  std::set<const void*> source;
  for (int i = 0; i < g_World.chipCount; ++i) {
    source.insert(g_World.chips[i]);
    for (const JointSlot& slot : g_World.chips[i]->joints) source.insert(&slot);
  }
  // Returns the chip's index in the table, -1 for null and -2 for a pointer the table does not
  // hold, so a stray pointer never matches a null one.
  auto indexIn = [](Chip* const* table, const Chip* chip) {
    for (int i = 0; i < g_World.chipCount; ++i)
      if (table[i] == chip) return i;
    return chip == nullptr ? -1 : -2;
  };
  for (int i = 0; i < g_World.chipCount; ++i) {
    SCOPED_TRACE(i);
    const Chip& from = *g_World.chips[i];
    const Chip& copy = *g_World.savedChips[i];
    ASSERT_NE(&copy, &from);
    EXPECT_EQ(source.count(copy.root) + source.count(copy.parent) + source.count(copy.ownSlot), 0u);
    EXPECT_EQ(indexIn(g_World.savedChips, copy.root), indexIn(g_World.chips, from.root));
    EXPECT_EQ(indexIn(g_World.savedChips, copy.parent), indexIn(g_World.chips, from.parent));
    if (copy.ownSlot) {
      // A copy's ownSlot must be the slot with the same index on the copy's own parent.
      EXPECT_EQ(copy.ownSlot, &copy.parent->joints[from.ownSlot->slotIndex]);
    }
    for (int k = 0; k < copy.childCount; ++k) {
      EXPECT_EQ(source.count(copy.joints[k].child) + source.count(copy.joints[k].detachedChild), 0u);
      EXPECT_EQ(indexIn(g_World.savedChips, copy.joints[k].detachedChild),
                indexIn(g_World.chips, from.joints[k].detachedChild));
    }
    EXPECT_EQ(copy.position, from.position);
    // The copy keeps the position but starts with no contacts.
    EXPECT_EQ(copy.contactCount, 0);
  }
  // A second copy reuses the records it made.
  Chip* saved0 = g_World.savedChips[0];
  // A second copy writes into the same records, so the saved pointers stay the same.
  CopyChipArrayLinked(g_World, g_World.savedChips, g_World.chips);
  EXPECT_EQ(g_World.savedChips[0], saved0);
}

TEST_F(ModelResetTest, ObjectCopiesAreTheirOwnRoots) {
  ASSERT_NE(g_World.AddObject(CollisionShape::kSphere, false, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f), nullptr);
  g_World.objects[0]->position = Vector3(3.0f, 4.0f, 5.0f);
  CopyChipArray(g_World, g_World.savedObjects, g_World.objects);
  ASSERT_NE(g_World.savedObjects[0], nullptr);
  EXPECT_EQ(g_World.savedObjects[0]->position, Vector3(3.0f, 4.0f, 5.0f));
  // An object's copy is the root of its own tree.
  EXPECT_EQ(g_World.savedObjects[0]->root, g_World.savedObjects[0]);
}

TEST_F(ModelResetTest, RestoreAfterLogLoadIgnoresTheRange) {
  const int steer = FindVariable(g_ModelTables, "STEER");
  // STEER's start value is set to 999, above its maximum of 30.
  g_ModelTables.variables[steer].startValue = 999.0f;  // above its maximum of 30
  g_ModelTables.variables[steer].changed = 0;
  g_ModelTables.startTick = 321;
  // The tick count comes from startTick, and STEER takes 999 without being clamped to its range.
  // The changed flag stays 0, and the bound rudder angles follow.
  RestoreAfterLogLoad(g_World, g_ModelTables);
  EXPECT_EQ(g_ModelTables.ticks, 321);
  EXPECT_EQ(g_ModelTables.variables[steer].value, 999.0f);
  EXPECT_EQ(g_ModelTables.variables[steer].changed, 0);
  for (int i = 0; i < g_ModelTables.chipCount; ++i)
    if (g_ModelTables.chips[i]->type == ChipType::kRudder) {
      EXPECT_EQ(g_ModelTables.chips[i]->ownSlot->angle, 999.0f);
    }
}

TEST_F(ModelResetTest, RestoreAfterLogLoadGathersTheLandNearTheModel) {
  // Two faces under the car and two far away.
  LandMesh* land = g_World.CreateLand(8, 4);
  ASSERT_NE(land, nullptr);
  const Vector3 corners[8] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10},
                              {5000, 0, 5000}, {5010, 0, 5000}, {5010, 0, 5010}, {5000, 0, 5010}};
  const std::uint32_t faces[4][3] = {{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {4, 7, 6}};
  for (int v = 0; v < 8; ++v) land->vertices[v].position = corners[v];
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k) land->triangles[t].indices[k] = faces[t][k];
  ASSERT_TRUE(land->BuildTriangles());
  ResetVehicle(g_World, g_ModelTables, 0, 0.0f);
  RestoreAfterLogLoad(g_World, g_ModelTables);
  EXPECT_EQ(land->coarseCount, 2);
  EXPECT_EQ(land->frameCount, 2);
  // The land is released so that later tests do not see it.
  g_World.ReleaseLand();
}

}  // namespace
