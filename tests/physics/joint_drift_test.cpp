/*
 * Tests World::CorrectJointDrift on panels joined by hinges. For trees of 800 or more in mass, it
 * closes the gap between joint anchors and turns a child's axis back toward the parent's, each by
 * the damper's share. It breaks a joint when the axis error is too large, or when the anchor drift
 * is too large in two corrections in a row. Each case connects chips, calls InitChipTree and then
 * overwrites treeMass. It then shifts or turns a child, runs one correction and reads AnchorGap,
 * AxisError, lastDrift and the parent links.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"
#include "tests/physics/world_fixture.h"

namespace {

// One degree in radians, used to convert both the tilts and AxisError's result.
constexpr float kDegree = 0.017453292f;

// parent --hinge on its S side (axis x)--> child, posed at the joint, with the tree mass set directly.
struct DriftPair {
  // Members are initialised in declaration order, so the world must come before the chips that are
  // added to it.
  std::unique_ptr<World> world = MakeWorld();
  Chip* parent = AddPanel(*world);
  Chip* child = AddPanel(*world);
  JointSlot* slot = nullptr;

  explicit DriftPair(float damper = 1.0f, float spring = 1.0f, float treeMass = 1000.0f) {
    // The anchors sit 0.3 along +z on the parent and −z on the child. treeMass is written after
    // InitChipTree so that it is the value the 800 threshold checks.
    slot = world->ConnectHinge(parent, {0, 0, 0.3f}, child, {0, 0, -0.3f}, {1, 0, 0}, 0, spring, damper);
    world->InitChipTree(parent, parent);
    parent->treeMass = treeMass;
  }

  void Shift(const Vector3& d) {
    child->position += d;
    // The matrices must be refreshed so that the correction sees the moved pose.
    child->UpdateMatrices();
  }
  // Turns the child about the world y axis, which tilts the joint axis (x) within the xz plane.
  void Tilt(float degrees) {
    child->rotation = child->rotation.RotateAxis({0, 1, 0}, degrees * kDegree);
    child->UpdateMatrices();
  }
  float AxisError() const {
    // Carries the slot's axis through each body's rotation and measures the angle between the two
    // results, in degrees.
    const Vector3 a = slot->axis.TransformCoord(parent->rotation);
    const Vector3 b = slot->axis.TransformCoord(child->rotation);
    return a.AngleBetweenUnit(b) / kDegree;
  }
  // A break is recognised by the child having lost its parent.
  bool Broken() const { return child->parent == nullptr; }
};

}  // namespace

TEST(JointDrift, CorrectsOnlyTreesOf800KgAndMore) {
  const struct {
    float treeMass;
    float expectedGap;
  } cases[] = {{799.0f, 0.1f}, {800.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.treeMass);
    DriftPair pair(1.0f, 1.0f, c.treeMass);
    pair.Shift({0, 0.1f, 0});
    pair.world->CorrectJointDrift(pair.parent);
    EXPECT_NEAR(AnchorGap(*pair.parent, *pair.slot).Length(), c.expectedGap, 1e-5f);
    EXPECT_NEAR(pair.slot->lastDrift, c.treeMass < 800 ? 0.0f : 0.1f, 1e-5f);
  }
}

TEST(JointDrift, DamperSetsTheShareOfTheDriftRemoved) {
  // Damper 1 with 10 sub-steps removes the whole drift in one correction, 0.5 half of it, 0 none;
  // a damper outside 0..1 is held to it.
  const struct {
    float damper;
    float gapLeft;
  } cases[] = {{1.0f, 0.0f}, {0.5f, 0.1f}, {0.0f, 0.2f}, {3.0f, 0.0f}, {-1.0f, 0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damper);
    DriftPair pair(c.damper);
    pair.Shift({0.2f, 0, 0});
    pair.world->CorrectJointDrift(pair.parent);
    EXPECT_NEAR(AnchorGap(*pair.parent, *pair.slot).Length(), c.gapLeft, 1e-5f);
    EXPECT_FALSE(pair.Broken());
  }
}

TEST(JointDrift, TurnsTheChildsAxisBackByTheDamperShare) {
  const struct {
    float damper;
    float tilt;
    float errorLeft;
    bool breaks;
  } cases[] = {
      {1.0f, 10.0f, 0.0f, false},   // turned back by the whole error
      {0.5f, 20.0f, 10.0f, false},  // half of 20 degrees is below the 18-degree limit
      {1.0f, 20.0f, 20.0f, true},   // 20 degrees is above pi / 10
      {0.0f, 30.0f, 30.0f, false},  // no gain: never turned, and the angle never breaks it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "damper " << c.damper << " tilt " << c.tilt);
    DriftPair pair(c.damper);
    pair.Tilt(c.tilt);
    pair.world->CorrectJointDrift(pair.parent);
    EXPECT_EQ(pair.Broken(), c.breaks);
    EXPECT_NEAR(pair.AxisError(), c.errorLeft, 0.05f);  // acos resolves no finer near 0
    // A break marks the child kBroken, makes it its own root and records it in the slot's
    // detachedChild.
    if (c.breaks) {
      EXPECT_EQ(pair.child->state, ChipState::kBroken);
      EXPECT_EQ(pair.child->root, pair.child);
      EXPECT_EQ(pair.slot->detachedChild, pair.child);
    }
  }
}

TEST(JointDrift, AnchorDriftBreaksOnlyInTwoConsecutiveCorrections) {
  const struct {
    float damper;
    float lastDrift;
    bool breaks;
  } cases[] = {{1.0f, 0.0f, false}, {1.0f, 0.31f, true}, {0.0f, 0.31f, true}, {1.0f, 0.3f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "damper " << c.damper << " last " << c.lastDrift);
    DriftPair pair(c.damper);
    pair.child->momentum = {10, 0, 0};
    pair.child->angularMomentum = {0, 5, 0};
    pair.slot->lastDrift = c.lastDrift;
    pair.Shift({0, 0.35f, 0});
    pair.world->CorrectJointDrift(pair.parent);
    EXPECT_EQ(pair.Broken(), c.breaks);
    if (c.breaks) {
      // On a break the child keeps a tenth of its momentum and angular momentum (10 → 1, 5 → 0.5),
      // and lastDrift is not overwritten.
      ExpectNear(pair.child->momentum, {1, 0, 0});
      ExpectNear(pair.child->angularMomentum, {0, 0.5f, 0});
      EXPECT_EQ(pair.slot->lastDrift, c.lastDrift);
    } else {
      // Without a break, lastDrift records this correction's drift.
      EXPECT_NEAR(pair.slot->lastDrift, 0.35f, 1e-5f);
    }
  }
}

TEST(JointDrift, SkipsWeakJointsButVisitsTheirChildren) {
  // parent -(spring 0.5)-> middle -(spring 1)-> leaf: only the leaf's joint is corrected.
  auto world = MakeWorld();
  Chip* parent = AddPanel(*world);
  Chip* middle = AddPanel(*world);
  Chip* leaf = AddPanel(*world);
  JointSlot* weak = world->ConnectHinge(parent, {0, 0, 0.3f}, middle, {0, 0, -0.3f}, {1, 0, 0}, 0, 0.5f, 1);
  JointSlot* firm = world->ConnectHinge(middle, {0, 0, 0.3f}, leaf, {0, 0, -0.3f}, {1, 0, 0}, 0, 1, 1);
  world->InitChipTree(parent, parent);
  parent->treeMass = 1000.0f;
  middle->position += {0, 0.1f, 0};
  middle->UpdateMatrices();
  leaf->position += {0, 0.3f, 0};
  leaf->UpdateMatrices();
  world->CorrectJointDrift(parent);
  // The weak joint keeps its 0.1 gap, yet the correction still goes on to the leaf and closes its
  // 0.2 gap to the middle.
  EXPECT_NEAR(AnchorGap(*parent, *weak).y, 0.1f, 1e-5f);
  EXPECT_NEAR(AnchorGap(*middle, *firm).Length(), 0.0f, 1e-5f);
}

TEST(JointDrift, StopsBelowWheelsAndCowls) {
  // A wheel's own children and a cowl's anchor are never corrected; a cowl's axis is.
  auto world = MakeWorld();
  Chip* parent = AddPanel(*world);
  Chip* wheel = AddWheel(*world);
  Chip* below = AddPanel(*world);
  Chip* cowl = AddPanel(*world, 0.0f, BodyKind::kCowl);
  world->ConnectHinge(parent, {0, 0, 0.3f}, wheel, {0, 0, -0.3f}, {1, 0, 0}, 0, 1, 1);
  JointSlot* underWheel = world->ConnectHinge(wheel, {0.3f, 0, 0}, below, {-0.3f, 0, 0}, {0, 0, 1}, 0, 1, 1);
  JointSlot* cowlSlot = world->ConnectHinge(parent, {0, 0, -0.3f}, cowl, {0, 0, 0.3f}, {1, 0, 0}, 0, 1, 1);
  world->InitChipTree(parent, parent);
  parent->treeMass = 1000.0f;
  below->position += {0, 0.2f, 0};
  below->UpdateMatrices();
  cowl->position += {0, 0.2f, 0};
  cowl->rotation = cowl->rotation.RotateAxis({0, 1, 0}, 10 * kDegree);
  cowl->UpdateMatrices();
  world->CorrectJointDrift(parent);
  // The panel below the wheel keeps its 0.2 offset; the cowl's axis is turned back, but its 0.2
  // offset stays.
  EXPECT_NEAR(AnchorGap(*wheel, *underWheel).y, 0.2f, 1e-5f);
  const Vector3 cowlAxis = cowlSlot->axis.TransformCoord(cowl->rotation);
  EXPECT_NEAR(cowlAxis.AngleBetweenUnit({1, 0, 0}), 0.0f, 1e-3f);
  EXPECT_NEAR(cowl->position.y, 0.2f, 1e-5f);
}

TEST(JointDrift, BreakLeavesTheChipsLaterSlotsForTheNextSubstep) {
  auto world = MakeWorld();
  Chip* parent = AddPanel(*world);
  Chip* first = AddPanel(*world);
  Chip* second = AddPanel(*world);
  JointSlot* a = world->ConnectHinge(parent, {0, 0, 0.3f}, first, {0, 0, -0.3f}, {1, 0, 0}, 0, 1, 1);
  JointSlot* b = world->ConnectHinge(parent, {0, 0, -0.3f}, second, {0, 0, 0.3f}, {1, 0, 0}, 0, 1, 1);
  world->InitChipTree(parent, parent);
  parent->treeMass = 1000.0f;
  a->lastDrift = 0.5f;
  first->position += {0, 0.5f, 0};
  first->UpdateMatrices();
  second->position += {0, 0.1f, 0};
  second->UpdateMatrices();
  world->CorrectJointDrift(parent);
  // The first child's break stops the parent's remaining slots in this call, so the second child's
  // 0.1 gap is closed only on the next call.
  EXPECT_EQ(first->parent, nullptr);
  EXPECT_NEAR(AnchorGap(*parent, *b).y, 0.1f, 1e-5f);
  world->CorrectJointDrift(parent);
  EXPECT_NEAR(AnchorGap(*parent, *b).Length(), 0.0f, 1e-5f);
}
