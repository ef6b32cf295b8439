#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics/chip.h"
#include "physics/world.h"
#include "tests/physics/contact_fixture.h"
#include "tests/base/math_test_util.h"

namespace {

const Vector3 kUp(0, 1, 0);

// Hangs child on parent's next joint slot without any joint physics.
void Link(Chip& parent, Chip& child) {
  JointSlot& slot = parent.joints[parent.childCount++];
  slot.kind = JointKind::kHinge;
  slot.child = &child;
  child.parent = &parent;
  child.ownSlot = &slot;
  child.SetRoot(parent.root);
}

void ExpectContact(const ContactEntry& c, const Vector3& point, const Vector3& normal, float depth,
                   const Chip* other) {
  ExpectNear(c.point, point);
  ExpectNear(c.normal, normal);
  EXPECT_NEAR(c.depth, depth, 1e-5f);
  EXPECT_EQ(c.other, other);
}

}  // namespace

TEST(ChipCollide, PanelAgainstFlatLand) {
  const struct {
    const char* name;
    float y;
    Matrix4 rotation;
    Vector3 velocity;
    LandSurface surface;
    std::vector<int> touching;  // indices of the panel's points that touch, in order
    float depth;
  } cases[] = {
      {"resting 1 cm deep", -0.01f, {}, {}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -0.01f},
      {"hovering 1 cm above", 0.01f, {}, {}, {}, {}, 0},
      {"exactly on the face", 0.0f, {}, {}, {}, {}, 0},
      {"on pass-through land", -0.01f, {}, {}, {1, 1, -1}, {}, 0},
      {"tilted, +x edge 1 cm down", 0.3f * Sin(0.1f) - 0.01f, Matrix4::Identity().RotateZ(-0.1f), {}, {},
       {0, 4, 5}, -0.01f},
      {"fast fall, passed the face this step", -0.05f, {}, {0, -3, 0}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -0.05f},
      {"at rest 0.5 below the face", -0.5f, {}, {}, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld(5.0f, LandSurface{0.5f, 0.8f, c.surface.spinDamping});
    Chip* panel = AddPanelAt(*world, {1, c.y, -2});
    panel->rotation = c.rotation;
    panel->velocity = c.velocity;
    panel->UpdateMatrices();
    GatherLandFor(*world, *panel);

    panel->Collide(world->landChip);

    ASSERT_EQ(panel->contactCount, static_cast<int>(c.touching.size()));
    for (int k = 0; k < panel->contactCount; ++k) {
      const ContactEntry& contact = panel->contacts[k];
      const Vector3 point = panel->pointsActive.points[c.touching[k]].TransformCoord(panel->worldMatrix);
      ExpectContact(contact, point, kUp, c.depth, world->landChip);
      EXPECT_EQ(contact.surfaceFriction2, 0.5f);
      EXPECT_EQ(contact.surfaceFriction, 0.8f);
      EXPECT_EQ(contact.spinDamping, 0.0f);
    }
    // The hit counters count calls that touched, not contacts.
    const int touched = c.touching.empty() ? 0 : 1;
    EXPECT_EQ(panel->hitLand, touched);
    EXPECT_EQ(panel->substepContacts, touched);
  }
}

TEST(ChipCollide, TreeMeetsLandThroughGhostsButNotBelowCowls) {
  const struct {
    const char* name;
    std::int32_t rootGhost;
    BodyKind rootKind;
    int rootContacts, childContacts;
  } cases[] = {
      {"plain root", 0, BodyKind::kChip, 9, 9},
      {"ghost root", 1, BodyKind::kChip, 0, 9},
      {"ghost value 2 still collides", 2, BodyKind::kChip, 9, 9},
      {"cowl root", 0, BodyKind::kCowl, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* root = AddPanelAt(*world, {1, -0.01f, -2});
    Chip* child = AddPanelAt(*world, {1.6f, -0.01f, -2});
    Link(*root, *child);
    root->ghost = c.rootGhost;
    root->bodyKind = c.rootKind;
    GatherLandFor(*world, *root);

    root->Collide(world->landChip);

    EXPECT_EQ(root->contactCount, c.rootContacts);
    EXPECT_EQ(child->contactCount, c.childContacts);
    // Both chips count towards the root's contacts of the sub-step, once per chip that touched.
    EXPECT_EQ(root->substepContacts, (c.rootContacts > 0) + (c.childContacts > 0));
    EXPECT_EQ(child->hitLand, c.childContacts > 0 ? 1 : 0);
  }
}

TEST(ChipCollide, UprightWheelGetsRimAndPointContacts) {
  auto world = MakeLandWorld(5.0f, LandSurface{1, 1, 0.1f});
  Chip* wheel = AddUprightWheel(*world, {1, 0.29f, -2});
  wheel->contactCount = 5;  // left over from earlier in the sub-step: the land test starts afresh
  GatherLandFor(*world, *wheel);

  wheel->Collide(world->landChip);

  ASSERT_EQ(wheel->contactCount, 2);
  // The rim point deepest toward the face, with the face's spin damping...
  ExpectContact(wheel->contacts[0], {1, -0.01f, -2}, kUp, -0.01f, world->landChip);
  EXPECT_FLOAT_EQ(wheel->contacts[0].spinDamping, 0.1f);
  // ...and the lowest of its 13 points, which damps no spin.
  ExpectContact(wheel->contacts[1], {1, -0.01f, -2}, kUp, -0.01f, world->landChip);
  EXPECT_EQ(wheel->contacts[1].spinDamping, 0.0f);
  EXPECT_EQ(wheel->hitLand, 1);
}

TEST(ChipCollide, BallAgainstFlatLand) {
  struct Expected {
    Vector3 point, normal;
    float depth;
  };
  const float half = 5.0f;
  // Beyond the corner (half, 0, half) the nearest point of both faces is the corner itself, not a
  // point on the lines through their edges.
  const Vector3 beyond(half + 0.3f, 0.1f, half + 0.3f);
  const Vector3 corner(half, 0, half);
  const Expected cornerContact{corner, (beyond - corner).Normalize(), (beyond - corner).Length() - 0.5f};
  // Near the cut x = z: the face it stands over, and the cut as the other face's edge.
  const Vector3 nearCut(1, 0.45f, 1.2f);
  const Vector3 onCut(1.1f, 0, 1.1f);
  const struct {
    const char* name;
    Vector3 centre;
    std::vector<Expected> contacts;
  } cases[] = {
      {"5 cm deep inside one face", {1, 0.45f, -2}, {{{1, 0, -2}, kUp, -0.05f}}},
      {"exactly touching", {1, 0.5f, -2}, {}},
      {"near the cut between the faces", nearCut,
       {{{1, 0, 1.2f}, kUp, -0.05f}, {onCut, (nearCut - onCut).Normalize(), (nearCut - onCut).Length() - 0.5f}}},
      {"beyond a corner", beyond, {cornerContact, cornerContact}},
      {"far above", {1, 3, -2}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld(half, LandSurface{0.5f, 0.8f, 0.25f});
    Chip* ball = AddBallAt(*world, 1.0f, c.centre);
    GatherLandFor(*world, *ball);

    ball->Collide(world->landChip);

    ASSERT_EQ(ball->contactCount, static_cast<int>(c.contacts.size()));
    for (int k = 0; k < ball->contactCount; ++k) {
      const Expected& e = c.contacts[k];
      ExpectContact(ball->contacts[k], e.point, e.normal, e.depth, world->landChip);
      EXPECT_EQ(ball->contacts[k].surfaceFriction2, 0.5f);
      EXPECT_EQ(ball->contacts[k].surfaceFriction, 0.8f);
      EXPECT_EQ(ball->contacts[k].spinDamping, 0.25f);
    }
    EXPECT_EQ(ball->hitLand, c.contacts.empty() ? 0 : 1);
  }
}

TEST(ChipCollide, TwoBallsMeet) {
  const struct {
    const char* name;
    float gap;  // distance between the centres of two balls of radius 0.5
    bool touch;
  } cases[] = {
      {"overlapping by 0.1", 0.9f, true},
      {"just touching", 1.0f, false},
      {"apart", 1.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* a = AddBallAt(*world, 1.0f, {0, 5, 0});
    Chip* b = AddBallAt(*world, 1.0f, {c.gap, 5, 0});

    a->Collide(b);

    ASSERT_EQ(a->contactCount, c.touch ? 1 : 0);
    ASSERT_EQ(b->contactCount, a->contactCount);
    EXPECT_EQ(a->hitObject, c.touch ? 1 : 0);
    EXPECT_EQ(b->hitObject, c.touch ? 1 : 0);
    EXPECT_EQ(a->substepContacts, c.touch ? 1 : 0);
    EXPECT_EQ(b->substepContacts, c.touch ? 1 : 0);
    if (!c.touch) continue;
    // Each side takes half the overlap; the point is a's surface point facing b.
    const float depth = (c.gap - 1.0f) * 0.5f;
    ExpectContact(a->contacts[0], {0.5f, 5, 0}, {-1, 0, 0}, depth, b);
    ExpectContact(b->contacts[0], {0.5f, 5, 0}, {1, 0, 0}, depth, a);
  }
}

TEST(ChipCollide, PanelPointsAgainstABall) {
  const struct {
    const char* name;
    float ballX;               // ball of radius 0.5 at (ballX, 5, 0), panel centred at (0, 5, 0)
    std::vector<int> points;   // the panel's points inside the ball
  } cases[] = {
      {"three points inside", 0.6f, {0, 4, 5}},
      {"one point exactly on the surface", 0.3f + 0.5f, {0}},
      {"clear of the ball", 0.81f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeLandWorld();
    Chip* panel = AddPanelAt(*world, {0, 5, 0});
    Chip* ball = AddBallAt(*world, 1.0f, {c.ballX, 5, 0});

    panel->Collide(ball);

    ASSERT_EQ(panel->contactCount, static_cast<int>(c.points.size()));
    ASSERT_EQ(ball->contactCount, panel->contactCount);
    for (int k = 0; k < panel->contactCount; ++k) {
      const Vector3 point = panel->pointsActive.points[c.points[k]].TransformCoord(panel->worldMatrix);
      const Vector3 offset = point - ball->position;
      const float depth = offset.Length() - 0.5f;
      ExpectContact(panel->contacts[k], point, offset.NormalizeSafe(), depth, ball);
      ExpectContact(ball->contacts[k], point, -offset.NormalizeSafe(), depth, panel);
    }
    // The ball counts every touching point; each body counts the touching call once.
    EXPECT_EQ(ball->hitChip, static_cast<int>(c.points.size()));
    EXPECT_EQ(panel->hitObject, c.points.empty() ? 0 : 1);
    EXPECT_EQ(ball->hitObject, c.points.empty() ? 0 : 1);
  }
}

TEST(ChipCollide, FullListsKeepTheDeepestContactsOnBothSides) {
  auto world = MakeLandWorld();
  Chip* panel = AddPanelAt(*world, {0, 5, 0});
  Chip* ball = AddBallAt(*world, 4.0f, {0, 5, 0});
  // 64 points along x inside the ball, the shallowest first, so that the deep ones arrive when the
  // lists are already full.
  panel->pointsActive.count = 0;
  for (int i = PointSet::kCapacity - 1; i >= 0; --i) panel->pointsActive.Add({0.02f * static_cast<float>(i), 0, 0});

  panel->Collide(ball);

  EXPECT_EQ(ball->hitChip, PointSet::kCapacity);
  for (const Chip* side : {panel, ball}) {
    ASSERT_EQ(side->contactCount, Chip::kMaxContacts);
    std::vector<float> depths;
    for (int k = 0; k < side->contactCount; ++k) depths.push_back(side->contacts[k].depth);
    std::sort(depths.begin(), depths.end());
    for (int i = 0; i < Chip::kMaxContacts; ++i) EXPECT_NEAR(depths[i], 0.02f * static_cast<float>(i) - 2.0f, 1e-5f);
  }
  // Nothing was written past the lists: the fields that follow them are intact.
  for (const Chip* side : {panel, ball}) {
    EXPECT_EQ(side->fixed, 0);
    EXPECT_EQ(side->ghost, 0);
    EXPECT_EQ(side->world, world.get());
  }
}
