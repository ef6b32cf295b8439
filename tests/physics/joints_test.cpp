#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "base/random.h"
#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"
#include "tests/physics/world_fixture.h"

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// parent --hinge on its S side--> child, posed at the joint.
struct HingePair {
  std::unique_ptr<World> world = MakeWorld();
  Chip* parent = AddPanel(*world);
  Chip* child = AddPanel(*world);
  JointSlot* slot = nullptr;

  explicit HingePair(float angle = 0, BodyKind childKind = BodyKind::kChip) {
    child->bodyKind = childKind;
    slot = world->ConnectHinge(parent, {0, 0, 0.3f}, child, {0, 0, -0.3f}, {1, 0, 0}, angle, 1, 0.5f);
    world->InitChipTree(parent, parent);
  }
};

// hub --axle--> wheel, posed at the joint; the wheel pushed across the axle by `push`.
struct AxlePair {
  std::unique_ptr<World> world = MakeWorld();
  Chip* hub = AddPanel(*world, 1000, BodyKind::kHub);
  Chip* wheel = AddWheel(*world);
  JointSlot* slot = nullptr;

  explicit AxlePair(float push) {
    slot = world->ConnectAxle(hub, {}, wheel, {}, {0, 1, 0}, 0);
    world->InitChipTree(hub, hub);
    wheel->momentum = {push, 0, 0};
  }
};

}  // namespace

TEST(Joints, ConnectRefusesWhatWouldBreakTheTree) {
  auto world = MakeWorld();
  Chip* parent = AddPanel(*world);
  Chip* child = AddPanel(*world);
  ASSERT_NE(world->ConnectHinge(parent, {0, 0, 0.3f}, child, {0, 0, -0.3f}, {2, 0, 0}, 0, 1, 0.5f), nullptr);
  EXPECT_EQ(parent->joints[0].axis, Vector3(1, 0, 0));
  EXPECT_EQ(child->root, parent);

  const struct {
    const char* name;
    Chip* parent;
    Chip* child;
    Vector3 axis;
  } refused[] = {
      {"child already has a parent", AddPanel(*world), child, {1, 0, 0}},
      {"zero axis", parent, AddPanel(*world), {0, 0, 0}},
      {"NaN axis", parent, AddPanel(*world), {NAN, 0, 0}},
      {"the parent's own top", child, parent, {1, 0, 0}},
      {"itself", child, child, {1, 0, 0}},
      {"null", parent, nullptr, {1, 0, 0}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const int before = c.parent->childCount;
    EXPECT_EQ(world->ConnectFixed(c.parent, {}, c.child, {}, c.axis, 0), nullptr);
    EXPECT_EQ(c.parent->childCount, before);
  }
  EXPECT_EQ(parent->parent, nullptr);

  for (int k = 1; k < Chip::kMaxJoints; ++k)
    ASSERT_NE(world->ConnectAxle(parent, {}, AddPanel(*world), {}, {0, 1, 0}, 0), nullptr);
  Chip* thirteenth = AddPanel(*world);
  EXPECT_EQ(world->ConnectAxle(parent, {}, thirteenth, {}, {0, 1, 0}, 0), nullptr);
  EXPECT_EQ(parent->childCount, 12);
  EXPECT_EQ(thirteenth->parent, nullptr);
}

TEST(Joints, ConnectFillsTheSlot) {
  auto world = MakeWorld();
  Chip* a = AddPanel(*world);
  Chip* b = AddPanel(*world);
  Chip* hub = AddPanel(*world, 1000, BodyKind::kHub);
  Chip* wheel = AddWheel(*world);
  Chip* cowl = AddPanel(*world, 0, BodyKind::kCowl);
  const JointSlot* hinge = world->ConnectHinge(a, {0, 0, 0.3f}, b, {0, 0, -0.3f}, {1, 0, 0}, 15, 0.4f, -1);
  const JointSlot* axle = world->ConnectAxle(hub, {}, wheel, {}, {0, 1, 0}, 3);
  const JointSlot* fixed = world->ConnectFixed(a, {0.3f, 0, 0}, cowl, {-0.3f, 0, 0}, {0, 0, -1}, 20);
  EXPECT_EQ(hinge->kind, JointKind::kHinge);
  EXPECT_FLOAT_EQ(hinge->breakThreshold, 420);
  EXPECT_EQ(hinge->angle, 15);
  EXPECT_EQ(hinge->spring, 0.4f);
  EXPECT_EQ(hinge->damper, -1);
  EXPECT_EQ(axle->kind, JointKind::kAxle);
  EXPECT_FLOAT_EQ(axle->breakThreshold, 690);
  EXPECT_EQ(axle->brake, 3);
  EXPECT_EQ(axle->spring, 1.0f);
  EXPECT_EQ(axle->damper, 0.5f);
  EXPECT_EQ(fixed->kind, JointKind::kFixed);
  EXPECT_EQ(fixed->angle, 20);
  EXPECT_EQ(fixed->breakThreshold, 0);
  EXPECT_EQ(fixed->slotIndex, 1);
  EXPECT_EQ(cowl->ownSlot, fixed);
}

TEST(Joints, CoincidingAnchorsAtRestGiveNoImpulse) {
  HingePair pair(25);
  ExpectNear(AnchorGap(*pair.parent, *pair.slot), {0, 0, 0});
  const float stress = pair.world->SolveHingeJoint(pair.parent, pair.slot->anchorParent, pair.child,
                                                   pair.slot->anchorChild, pair.slot->axis, 25, 1, 0.5f);
  EXPECT_NEAR(stress, 0, 1e-3f);
  ExpectNear(pair.child->angularMomentum, {0, 0, 0}, 1e-3f);  // at its angle: no spring
  ExpectNear(pair.child->momentum, {0, 0, 0}, 1e-3f);

  // Turned away from its angle, the spring pushes back, with the sign of the turn.
  for (float offset : {10.0f, -10.0f}) {
    SCOPED_TRACE(offset);
    HingePair turned(25);
    turned.slot->angle = 25 + offset;
    turned.world->SolveHingeJoint(turned.parent, turned.slot->anchorParent, turned.child,
                                  turned.slot->anchorChild, turned.slot->axis, 25 + offset, 1, 0);
    HingePair reference(25);
    EXPECT_GT(turned.child->angularMomentum.x * offset, 0.0f);
    (void)reference;
  }
}

TEST(Joints, EachAxleAndHingeSolveDrawsOneRandomNumber) {
  auto world = MakeWorld();
  Chip* root = AddPanel(*world);
  Chip* hinged = AddPanel(*world);
  Chip* hub = AddPanel(*world, 1000, BodyKind::kHub);
  Chip* wheel = AddWheel(*world);
  Chip* cowl = AddPanel(*world, 0, BodyKind::kCowl);
  world->ConnectHinge(root, {0, 0, 0.3f}, hinged, {0, 0, -0.3f}, {1, 0, 0}, 0, 1, 0.5f);
  world->ConnectHinge(root, {0.3f, 0, 0}, hub, {-0.3f, 0, 0}, {0, 0, -1}, 0, 1, 0.5f);
  world->ConnectAxle(hub, {}, wheel, {}, {0, 1, 0}, 0);
  world->ConnectFixed(root, {0, 0, -0.3f}, cowl, {0, 0, 0.3f}, {-1, 0, 0}, 0);
  world->InitChipTree(root, root);
  const auto before = RandomDrawCount();
  world->SolveJointTree(root);
  EXPECT_EQ(RandomDrawCount() - before, 3u);  // two hinges and one axle; the fixed joint draws none
}

TEST(Joints, HingeUnderSpinKeepsMomentumAndItsAnchorsTogether) {
  HingePair pair;
  pair.world->breakable = 1;
  // A spin across the hinge axis: the joint has to carry it to the parent.
  pair.child->angularMomentum += Vector3(0.3f, 0.3f, 0);
  RunJointIterations(*pair.world, 30);
  ExpectNear(pair.parent->momentum + pair.child->momentum, {0, 0, 0}, 1e-4f);
  const float gap = AnchorGap(*pair.parent, *pair.slot).Length();
  EXPECT_LT(gap, 0.001f);
  EXPECT_GT(pair.parent->angularVelocity.y, 0.01f);  // the parent turns with it
  RunJointIterations(*pair.world, 30);
  EXPECT_LT(AnchorGap(*pair.parent, *pair.slot).Length(), 0.001f);  // the gap does not grow
  EXPECT_EQ(pair.child->parent, pair.parent);  // a small load never breaks the joint
  EXPECT_TRUE(Finite(pair.child->position));
}

TEST(Joints, BreakingNeedsTheBreakableFlagAndALoad) {
  for (std::uint8_t breakable : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(breakable));
    HingePair pair;
    pair.world->breakable = breakable;
    pair.child->momentum = {0, 1e5f, 0};  // far beyond what the joint holds
    pair.world->SolveJointTree(pair.parent);
    if (breakable) {
      EXPECT_EQ(pair.child->parent, nullptr);
      EXPECT_EQ(pair.child->root, pair.child);
      EXPECT_EQ(pair.child->state, ChipState::kBroken);
      EXPECT_EQ(pair.slot->child, nullptr);
      EXPECT_EQ(pair.slot->detachedChild, pair.child);
      EXPECT_LT(pair.child->momentum.Length(), 1e5f * 0.1f);
    } else {
      EXPECT_EQ(pair.child->parent, pair.parent);
      EXPECT_EQ(pair.child->state, ChipState::kInTree);
    }
  }
}

TEST(Joints, AnAxleCountsFourTenthsOfItsImpulseAsStressAndBreaksOnlyAboveItsThreshold) {
  // The load: the impulse the axle's solver returns for a push of 1000 (it grows with the push).
  AxlePair probe(1000);
  const float impulse = probe.world->SolveAxleJoint(probe.hub, {}, probe.wheel, {}, {0, 1, 0}, 0);
  ASSERT_GT(impulse, 0.0f);
  ASSERT_FLOAT_EQ(probe.slot->breakThreshold, 690);
  const struct {
    const char* name;
    float stress;        // 0.4 x the impulse, against the threshold 690
    float average;       // the stress average before the solve
    bool breaks;
  } cases[] = {
      {"below the threshold", 600, 0, false},  // a hinge's 0.8333 share of the same load would break
      {"above the threshold", 800, 0, true},
      {"a high average alone", 0, 1000, false},  // the average rule is the hinges' alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxlePair pair(1000 * c.stress / (0.4f * impulse));
    pair.world->breakable = 1;
    pair.wheel->stressAverage = c.average;
    pair.world->SolveJointTree(pair.hub);
    EXPECT_EQ(pair.wheel->parent == nullptr, c.breaks);
    if (!c.breaks) {
      EXPECT_NEAR(pair.wheel->stressAverage, (c.stress + 4 * c.average) * 0.2f, 0.02f * (c.stress + c.average) + 1e-3f);
    }
  }
}

TEST(Joints, TheAverageRuleSparesHubsAndFixedJointsNeverBreak) {
  const struct {
    const char* name;
    BodyKind kind;
    bool breaks;
  } cases[] = {{"panel", BodyKind::kChip, true}, {"hub", BodyKind::kHub, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HingePair pair(0, c.kind);
    pair.world->breakable = 1;
    pair.child->stressAverage = 1000;  // the joint itself is at rest: only the average is high
    pair.world->SolveJointTree(pair.parent);
    EXPECT_EQ(pair.child->parent == nullptr, c.breaks);
  }
  auto world = MakeWorld();
  world->breakable = 1;
  Chip* root = AddPanel(*world);
  Chip* cowl = AddPanel(*world, 0, BodyKind::kCowl);
  world->ConnectFixed(root, {0, 0, 0.3f}, cowl, {0, 0, -0.3f}, {1, 0, 0}, 0);
  cowl->stressAverage = 1e9f;
  world->SolveJointTree(root);
  EXPECT_EQ(cowl->parent, root);
}

TEST(Joints, ABrakeLargerThanTheSpinTakesTheSpinItself) {
  auto world = MakeWorld();
  Chip* hub = AddPanel(*world, 1000, BodyKind::kHub);
  Chip* wheel = AddWheel(*world);
  world->ConnectAxle(hub, {}, wheel, {}, {0, 1, 0}, 1e6f);
  world->InitChipTree(hub, hub);
  wheel->angularVelocity = {0, 20, 0};
  wheel->angularMomentum = Vector3(0, 20, 0).TransformByMatrix3(wheel->inertiaWorld);
  const float before = wheel->angularMomentum.y;
  world->SolveAxleJoint(hub, {}, wheel, {}, {0, 1, 0}, 1e6f);
  // s = a.y² (hub spin − wheel spin) = −20, added to the wheel's angular momentum as it stands.
  EXPECT_NEAR(wheel->angularMomentum.y, before - 20, 1e-3f);
  EXPECT_NEAR(hub->angularMomentum.y, 20, 1e-3f);
}

TEST(Joints, FixedJointCarriesTheCowlWithItsParent) {
  auto world = MakeWorld();
  Chip* root = AddPanel(*world);
  Chip* cowl = AddPanel(*world, 0, BodyKind::kCowl);
  world->ConnectFixed(root, {0, 0, 0.3f}, cowl, {0, 0, -0.3f}, {1, 0, 0}, 90);
  world->InitChipTree(root, root);
  root->position = {1, 2, 3};
  root->rotation = Matrix4().RotateY(0.5f);
  root->velocity = {0, 0, 0};
  world->SolveFixedJoint(root, {0, 0, 0.3f}, cowl, {0, 0, -0.3f}, {1, 0, 0}, 90);
  // The child's rotation is the joint turn followed by the parent's rotation.
  ExpectNear(Matrix3::FromMatrix4(cowl->rotation),
             Matrix3().RotateX(kPi / 2).Multiply(Matrix3().RotateY(0.5f)));
  EXPECT_LT(AnchorGap(*root, root->joints[0]).Length(), 1e-5f);
}

// A wheel on an axle below a cowl that is fixed to the core acts as if its axle were on the core.
TEST(Joints, AWheelBelowACowlTurnsAndCarriesItsLoad) {
  struct Run {
    Vector3 coreVelocity, wheelVelocity, wheelSpin;
    float gap;
  };
  auto run = [](bool throughCowl) {
    auto world = MakeWorld();
    Chip* core = AddPanel(*world);
    Chip* cowl = AddPanel(*world, 0, BodyKind::kCowl);
    Chip* wheel = AddWheel(*world);
    Chip* holder = core;
    JointSlot* axle = nullptr;
    if (throughCowl) {
      EXPECT_NE(world->ConnectFixed(core, {0.3f, 0, 0}, cowl, {-0.3f, 0, 0}, {0, 0, -1}, 0), nullptr);
      axle = world->ConnectAxle(cowl, {0.3f, 0, 0}, wheel, {-0.3f, 0, 0}, {1, 0, 0}, 0);
      holder = cowl;
    } else {
      axle = world->ConnectAxle(core, {0.9f, 0, 0}, wheel, {-0.3f, 0, 0}, {1, 0, 0}, 0);
    }
    world->InitChipTree(core, core);
    // The ground pushes the wheel up and sets it spinning about its axle.
    wheel->momentum = {0, 20, 0};
    wheel->angularMomentum = Vector3(10, 0, 0).TransformByMatrix3(wheel->inertiaWorld);
    RunJointIterations(*world, 30);
    for (Chip* chip : {core, cowl, wheel}) {
      EXPECT_TRUE(Finite(chip->position));
      EXPECT_TRUE(Finite(chip->momentum));
    }
    EXPECT_NEAR((core->momentum + wheel->momentum).y, 20, 1e-3f);
    return Run{core->velocity, wheel->velocity, wheel->angularVelocity, AnchorGap(*holder, *axle).Length()};
  };
  const Run direct = run(false);
  const Run cowled = run(true);
  EXPECT_GT(cowled.coreVelocity.y, 0.01f);  // the load reached the core
  ExpectNear(cowled.coreVelocity, direct.coreVelocity, 1e-3f);
  ExpectNear(cowled.wheelVelocity, direct.wheelVelocity, 1e-3f);
  ExpectNear(cowled.wheelSpin, direct.wheelSpin, 1e-2f);
  EXPECT_GT(cowled.wheelSpin.x, 5.0f);  // it still turns about its axle
  EXPECT_NEAR(cowled.gap, direct.gap, 1e-3f);
}

// The same tree, seed and order of calls give the same bits.
TEST(Joints, SolvingIsRepeatableBitForBit) {
  auto run = [] {
    SeedRandom(0);
    auto world = MakeWorld();
    Chip* core = AddPanel(*world);
    Chip* hub = AddPanel(*world, 1000, BodyKind::kHub);
    Chip* wheel = AddWheel(*world);
    Chip* flap = AddPanel(*world);
    world->ConnectHinge(core, {0.3f, 0, 0}, hub, {-0.3f, 0, 0}, {0, 0, -1}, 0, 1, 0.5f);
    world->ConnectAxle(hub, {}, wheel, {}, {0, 1, 0}, 0.2f);
    world->ConnectHinge(core, {0, 0, 0.3f}, flap, {0, 0, -0.3f}, {1, 0, 0}, 40, 0.6f, 0.3f);
    world->InitChipTree(core, core);
    wheel->angularMomentum = {0, 3, 0};
    flap->momentum = {0, -4, 1};
    RunJointIterations(*world, 20);
    std::vector<float> state;
    for (int k = 0; k < world->chipCount; ++k) {
      const Chip& c = *world->chips[k];
      for (const Vector3& v : {c.position, c.momentum, c.angularMomentum}) state.insert(state.end(), {v.x, v.y, v.z});
    }
    return std::make_pair(state, RandomState());
  };
  const auto first = run();
  const auto second = run();
  ASSERT_EQ(first.first.size(), second.first.size());
  EXPECT_EQ(std::memcmp(first.first.data(), second.first.data(), first.first.size() * sizeof(float)), 0);
  EXPECT_EQ(first.second, second.second);
}

// The tree solver keeps each hinge's reference vectors between solves; a new angle (a script may set
// it at any time) must be followed at once, exactly as the hinge solver called with that angle.
TEST(Joints, TheTreeSolverFollowsAHingeAngleThatChanges) {
  using State = std::vector<float>;
  auto stateOf = [](const HingePair& pair) {
    State state;
    for (const Chip* c : {pair.parent, pair.child})
      for (const Vector3& v : {c->position, c->momentum, c->angularMomentum}) state.insert(state.end(), {v.x, v.y, v.z});
    return state;
  };
  // Two sub-steps at angle 0, then two more with the angle set to `later`, through the tree solver or
  // through the hinge solver itself.
  auto run = [&](float later, bool throughTree) {
    SeedRandom(0);
    HingePair pair;
    RunJointIterations(*pair.world, 2);
    pair.slot->angle = later;
    if (throughTree) {
      RunJointIterations(*pair.world, 2);
    } else {
      World& world = *pair.world;
      const float h = world.frameTime / static_cast<float>(world.substeps);
      for (int i = 0; i < 2 * g_JointIterations; ++i) {
        world.dt = h;
        const JointSlot& s = *pair.slot;
        world.SolveHingeJoint(pair.parent, s.anchorParent, pair.child, s.anchorChild, s.axis, s.angle, s.spring,
                              s.damper);
        world.dt = h / static_cast<float>(g_JointIterations);
        pair.parent->Integrate();
        pair.child->Integrate();
      }
    }
    return std::make_pair(stateOf(pair), RandomState());
  };
  const auto tree = run(40, true);
  const auto direct = run(40, false);
  ASSERT_EQ(tree.first.size(), direct.first.size());
  EXPECT_EQ(std::memcmp(tree.first.data(), direct.first.data(), tree.first.size() * sizeof(float)), 0);
  EXPECT_EQ(tree.second, direct.second);
  // The new angle does act: a hinge left at 0 ends elsewhere.
  EXPECT_NE(run(0, true).first, tree.first);
}
