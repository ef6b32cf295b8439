/*
 * Tests Chip's mass setup for box, cylinder and sphere shapes, its constructor defaults, how
 * UpdateMatrices treats cowls and ordinary chips, the recursions that walk a chip tree through its
 * joint slots, copy assignment and the SetRotation shortcut. MakeChip sets a density and then
 * calls Reset, which derives mass, volume, radius, points and inertia from it. Link joins chips by
 * hand, filling slots and parent, ownSlot and root links with no joint physics. The ChipTree
 * fixture uses Link to build root → a → b → cowl c. The tree tests then call UpdateTreeMass,
 * StopTree, SavePositions, TranslateTree, TransformTree and SetRoot on that tree.
 */
#include "physics/chip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"

namespace {

// Density has to be set before Reset, because Reset recomputes the mass from the current density;
// at 1400 the panel's mass becomes 50.4 (0.036 m³ × 1400).
std::unique_ptr<Chip> MakeChip(CollisionShape shape, Vector3 size, float density) {
  auto chip = std::make_unique<Chip>(shape, false, size.x, size.y, size.z);
  chip->density = density;
  chip->Reset();
  return chip;
}

// Hangs child on parent's next slot without any joint physics.
void Link(Chip& parent, Chip& child) {
  // Takes the slot at childCount and then increments it, so childCount must stay below
  // Chip::kMaxJoints; SetRoot passes the parent's root down to the child.
  JointSlot& slot = parent.joints[parent.childCount++];
  slot.child = &child;
  child.parent = &parent;
  child.ownSlot = &slot;
  child.SetRoot(parent.root);
}

bool AllFinite(const Matrix3& m) {
  // Reads nine floats starting at m11 as one array, so it relies on Matrix3 storing its elements
  // one after another.
  const float* e = &m.m11;
  for (int i = 0; i < 9; ++i)
    if (!std::isfinite(e[i])) return false;
  return true;
}

}  // namespace

TEST(Chip, MassPropertiesOfEachShape) {
  // Box: 0.6 × 0.1 × 0.6 × 700 = 25.2, with inertia about x of 25.2 × (0.1² + 0.6²) / 12 = 0.777.
  // Cylinder: π × 0.3² × 0.1 × 1300 = 36.7566, with m r² / 2 = m × 0.045 about its axis y. Sphere:
  // π / 6 × 1000 = 523.599, with 2/5 m r² = 52.36.
  const struct {
    const char* name;
    CollisionShape shape;
    Vector3 size;
    float density;
    float mass, radius;
    int points;
    Vector3 inertia;  // diagonal of inertiaBody
  } cases[] = {
      {"panel box", CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 700, 25.2f, 0.5196152f, 9, {0.777f, 1.512f, 0.777f}},
      {"wheel cylinder", CollisionShape::kCylinder, {0.6f, 0.1f, 0.6f}, 1300, 36.756634f, 0.3f, 13,
       {36.756634f * (0.0225f + 0.01f / 12), 36.756634f * 0.045f, 36.756634f * (0.0225f + 0.01f / 12)}},
      {"unit sphere", CollisionShape::kSphere, {1, 1, 1}, 1000, 523.59875f, 0.5f, 13,
       {52.359875f, 52.359875f, 52.359875f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chip = MakeChip(c.shape, c.size, c.density);
    EXPECT_NEAR(chip->mass, c.mass, c.mass * 1e-5f);
    EXPECT_NEAR(chip->inverseMass, 1.0f / c.mass, 1e-6f);
    EXPECT_NEAR(chip->volume, c.mass / c.density, 1e-6f);
    EXPECT_NEAR(chip->radius, c.radius, 1e-6f);
    EXPECT_EQ(chip->pointsAll.count, c.points);
    // Every collision point lies in the chip's y = 0 plane, and the last one is always the centre.
    for (int i = 0; i < chip->pointsAll.count; ++i) EXPECT_EQ(chip->pointsAll.points[i].y, 0.0f);
    ExpectNear(chip->pointsAll.points[chip->pointsAll.count - 1], {0, 0, 0});
    ExpectNear(Vector3(chip->inertiaBody.m11, chip->inertiaBody.m22, chip->inertiaBody.m33), c.inertia, 1e-4f);
    // Reset must leave inverseInertiaBody as the true inverse of inertiaBody; with no rotation
    // applied, the world inverse equals the body inverse.
    ExpectNear(chip->inertiaBody.Multiply(chip->inverseInertiaBody), Matrix3::Identity());
    ExpectNear(chip->inverseInertiaWorld, chip->inverseInertiaBody);
  }
  // The box points: edge midpoints +x, -z, -x, +z, then the corners.
  const auto box = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 700);
  ExpectNear(box->pointsAll.points[1], {0, 0, -0.3f});
  ExpectNear(box->pointsAll.points[5], {0.3f, 0, -0.3f});
  // The cylinder's circle lies on its bounding radius.
  const auto wide = MakeChip(CollisionShape::kCylinder, {0.6f, 0.1f, 1.0f}, 1000);
  // With width 0.6 and depth 1.0 the +z circle point sits at 0.5, half the larger side, not at
  // 0.3.
  ExpectNear(wide->pointsAll.points[3], {0, 0, 0.5f});
}

TEST(Chip, ConstructorGivesTheDefaultsAndALoneTree) {
  // The box volume 0.036 m³ at the default density 1000 gives mass 36; before any links, every
  // tree value equals the chip's own value.
  const Chip chip(CollisionShape::kBox, true, 0.6f, 0.1f, 0.6f);
  EXPECT_EQ(chip.fixed, 1);
  EXPECT_EQ(chip.density, 1000.0f);
  EXPECT_NEAR(chip.mass, 36.0f, 1e-4f);
  EXPECT_EQ(chip.root, &chip);
  EXPECT_EQ(chip.treeChipCount, 1);
  EXPECT_EQ(chip.treeCowlCount, 0);
  EXPECT_EQ(chip.treeMass, chip.mass);
  EXPECT_EQ(chip.treeCentre, chip.position);
  EXPECT_EQ(chip.centreOfMass, chip.position);
  EXPECT_EQ(chip.treeRadius, chip.radius);
  EXPECT_EQ(chip.strength, 10000.0f);
  EXPECT_EQ(chip.armEnergyMax, 250000.0f);
  EXPECT_EQ(chip.color, 16777215.0f);
  // Each slot starts empty and already knows its own index.
  for (int k = 0; k < Chip::kMaxJoints; ++k) {
    EXPECT_EQ(chip.joints[k].slotIndex, k);
    EXPECT_EQ(chip.joints[k].child, nullptr);
    EXPECT_EQ(chip.joints[k].kind, JointKind::kNone);
  }
}

TEST(Chip, RepeatedSetupAndResetReplaceThePointSet) {
  auto chip = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 700);
  chip->pointsActive.Add({1, 2, 3});
  // SetupMass run 20 times must still leave 9 points, so it rebuilds pointsAll and does not append
  // to it.
  for (int i = 0; i < 20; ++i) chip->SetupMass();
  EXPECT_EQ(chip->pointsAll.count, 9);
  chip->density = 1400;
  chip->Reset();
  EXPECT_NEAR(chip->mass, 50.4f, 1e-4f);  // the new density
  EXPECT_EQ(chip->pointsAll.count, 9);
  EXPECT_EQ(chip->pointsActive.count, 1);  // reset does not touch the active set
}

TEST(Chip, MasslessCowlAndLandHaveNoInfinities) {
  // A density of 0 gives a mass of 0 and inverse values of 0, not infinities, while the volume
  // stays the geometric 0.036.
  auto cowl = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 0);
  cowl->bodyKind = BodyKind::kCowl;
  cowl->Reset();
  EXPECT_EQ(cowl->mass, 0.0f);
  EXPECT_EQ(cowl->inverseMass, 0.0f);
  EXPECT_EQ(cowl->inverseInertiaBody, Matrix3::Zero());
  EXPECT_TRUE(AllFinite(cowl->inertiaWorld));
  EXPECT_TRUE(AllFinite(cowl->inverseInertiaWorld));
  EXPECT_NEAR(cowl->volume, 0.036f, 1e-6f);  // the geometric volume, not 0/0

  // A land chip has no points and no mass, and its body inertia is the identity.
  const Chip land(CollisionShape::kLand, true, 500, 500, 500);
  EXPECT_EQ(land.mass, 0.0f);
  EXPECT_EQ(land.inverseMass, 0.0f);
  EXPECT_EQ(land.volume, 0.0f);
  EXPECT_EQ(land.pointsAll.count, 0);
  EXPECT_EQ(land.inertiaBody, Matrix3::Identity());
}

TEST(Chip, UpdateMatricesOfACowlRefreshesOnlyTheDrawingTransform) {
  auto cowl = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 0);
  cowl->bodyKind = BodyKind::kCowl;
  cowl->contactCount = 3;
  cowl->previousVelocity = {1, 2, 3};
  cowl->position = {1, 2, 3};
  cowl->rotation = Matrix4().RotateY(1.0f);
  // For a cowl, UpdateMatrices clears the contacts and builds worldMatrix as rotation then
  // translation; it leaves inverseRotation, orientation and previousVelocity as they were.
  cowl->UpdateMatrices();
  EXPECT_EQ(cowl->contactCount, 0);
  EXPECT_EQ(cowl->worldMatrix, Matrix4().RotateY(1.0f).Translate({1, 2, 3}));
  EXPECT_EQ(cowl->inverseRotation, Matrix4::Identity());
  EXPECT_EQ(cowl->orientation, Quaternion());
  EXPECT_EQ(cowl->previousVelocity, Vector3(1, 2, 3));

  auto chip = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 700);
  chip->rotation = Matrix4().RotateY(kPi / 2);
  chip->previousVelocity = {1, 2, 3};
  // For an ordinary chip it also zeroes previousVelocity, takes the orientation from the rotation
  // and recomputes the world inertia.
  chip->UpdateMatrices();
  EXPECT_EQ(chip->previousVelocity, Vector3());
  ExpectNear(chip->orientation.ToMatrix(), chip->rotation);
  // A quarter turn about y swaps the world inertia about x and z; the product stays the identity.
  EXPECT_NEAR(chip->inverseInertiaWorld.m11, chip->inverseInertiaBody.m33, 1e-5f);
  ExpectNear(chip->inertiaWorld.Multiply(chip->inverseInertiaWorld), Matrix3::Identity());
}

class ChipTree : public ::testing::Test {
 protected:
  // root at the origin, a at (1, 0, 0) below the root, b at (1, 0, 2) below a, and a cowl c below b.
  void SetUp() override {
    // Densities 1000, 2000, 1000 and 0 give the masses m, 2m, m and 0 used in the expectations
    // below.
    root = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 1000);
    a = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 2000);
    b = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 1000);
    c = MakeChip(CollisionShape::kBox, {0.6f, 0.1f, 0.6f}, 0);
    c->bodyKind = BodyKind::kCowl;
    Link(*root, *a);
    Link(*a, *b);
    Link(*b, *c);
    a->position = {1, 0, 0};
    b->position = {1, 0, 2};
    c->position = {1, 0, 2};
  }
  std::unique_ptr<Chip> root, a, b, c;
};

TEST_F(ChipTree, MassCentresAndRadius) {
  // treeCentre is the plain mean of all four positions, massless cowl included: x = (0 + 1 + 1 +
  // 1) / 4 = 0.75 and z = (0 + 0 + 2 + 2) / 4 = 1. treeChipCount counts the cowl as well.
  root->UpdateTreeMass();
  const float m = root->mass;
  EXPECT_NEAR(root->treeMass, 4 * m, 1e-3f);
  EXPECT_EQ(root->treeChipCount, 4);
  EXPECT_EQ(root->treeCowlCount, 1);
  ExpectNear(root->treeCentre, {0.75f, 0, 1});
  // masses m, 2m, m, 0 at x = 0, 1, 1, 1 and z = 0, 0, 2, 2
  ExpectNear(root->centreOfMass, {0.75f, 0, 0.5f});
  // √5 is the distance from the root at the origin to b and c at (1, 0, 2).
  EXPECT_NEAR(root->treeRadius, std::sqrt(5.0f) + root->radius, 1e-5f);
  for (Chip* chip : {a.get(), b.get(), c.get()}) EXPECT_EQ(chip->root, root.get());

  // A tree whose masses are all 0 divides by 1.
  for (Chip* chip : {root.get(), a.get(), b.get()}) chip->mass = 0;
  root->UpdateTreeMass();
  EXPECT_EQ(root->centreOfMass, Vector3());
}

TEST_F(ChipTree, RecursionsReachEverySubtreeChipAndSkipEmptySlots) {
  // An empty slot counted in childCount must be skipped by every recursion, not dereferenced.
  root->joints[root->childCount++].child = nullptr;  // a slot whose child was detached
  for (Chip* chip : {root.get(), a.get(), b.get(), c.get()}) chip->momentum = chip->angularMomentum = {1, 1, 1};
  a->impulseSum = {5, 5, 5};
  // StopTree zeroes momentum and angular momentum on every chip but leaves impulseSum untouched.
  root->StopTree();
  for (Chip* chip : {root.get(), a.get(), b.get(), c.get()}) {
    EXPECT_EQ(chip->momentum, Vector3());
    EXPECT_EQ(chip->angularMomentum, Vector3());
  }
  EXPECT_EQ(a->impulseSum, Vector3(5, 5, 5));

  root->SavePositions();
  EXPECT_EQ(b->previousPosition, Vector3(1, 0, 2));

  root->TranslateTree({0, 3, 0});
  EXPECT_EQ(b->position, Vector3(1, 3, 2));
  // m42 is the y translation of worldMatrix, so TranslateTree also refreshes the drawing
  // transform.
  EXPECT_EQ(b->worldMatrix.m42, 3.0f);

  // SetRoot re-roots only a and the chips below it; the root above keeps its own link.
  a->SetRoot(a.get());
  EXPECT_EQ(root->root, root.get());
  EXPECT_EQ(c->root, a.get());
}

TEST_F(ChipTree, TransformTreeTurnsPositionsAndRotationsAboutThePivot) {
  const Matrix3 quarter = Matrix3().RotateY(kPi / 2);  // takes x to -z
  // About the origin, a at (1, 0, 0) goes to (0, 0, -1) and b at (1, 0, 2) goes to (2, 0, -1).
  root->TransformTree(quarter, {0, 0, 0});
  ExpectNear(a->position, {0, 0, -1});
  ExpectNear(b->position, {2, 0, -1});
  ExpectNear(Matrix3::FromMatrix4(b->rotation), quarter);

  // TransformTreeBy with the current rotation changes nothing.
  const Vector3 before = b->position;
  // The results fit TransformTreeBy turning the tree by the difference between the given matrix
  // and the root's present rotation.
  root->TransformTreeBy(Matrix3::FromMatrix4(root->rotation), root->position);
  ExpectNear(b->position, before);
  ExpectNear(Matrix3::FromMatrix4(b->rotation), quarter);

  // TransformTreeBy the identity undoes the quarter turn for the whole tree.
  root->TransformTreeBy(Matrix3::Identity(), root->position);
  ExpectNear(Matrix3::FromMatrix4(root->rotation), Matrix3::Identity());
  ExpectNear(a->position, {1, 0, 0});
  ExpectNear(b->position, {1, 0, 2});
}

TEST(Chip, CopyTakesEveryField) {
  auto a = MakeChip(CollisionShape::kSphere, {1, 1, 1}, 500);
  a->position = {1, 2, 3};
  a->name[0] = 'x';
  Chip b(CollisionShape::kBox, false, 1, 1, 1);
  b = *a;
  EXPECT_EQ(b.position, a->position);
  EXPECT_EQ(b.mass, a->mass);
  // Copy assignment copies the pointers as they are, so b is not its own root afterwards.
  EXPECT_EQ(b.root, a.get());  // links are copied as they are
  EXPECT_EQ(b.name[0], 'x');
}

// SetRotation is the integration's shortcut for rotation := FromMatrix3(m), inverseRotation := its
// transpose and UpdateWorldInertia(); the matrices it leaves must be those bits.
TEST(Chip, SetRotationGivesTheMatricesOfTheLongWayBitForBit) {
  Chip chip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f);
  // A body inertia with terms off the diagonal, as creation angles leave it.
  chip.inverseInertiaBody = Matrix3(0.7f, 0.013f, -0.2f, 0.011f, 1.3f, 0.05f, -0.21f, 0.049f, 2.9f);
  // A linear congruential step with fixed seed 7 gives a repeatable sequence; the top 24 bits
  // divided by 2²⁴ map it into [-1, 1).
  std::uint32_t state = 7;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
  };
  for (int trial = 0; trial < 200; ++trial) {
    // Unit and not quite unit turns, and the identity, whose zeros carry signs.
    const Quaternion q = trial == 0 ? Quaternion() : Quaternion(next(), next(), next(), next());
    const Matrix3 m = q.ToMatrix3();
    Chip longWay = chip;
    longWay.rotation = Matrix4::FromMatrix3(m);
    longWay.inverseRotation = longWay.rotation.Transpose();
    longWay.UpdateWorldInertia();
    Chip shortcut = chip;
    shortcut.SetRotation(m);
    // memcmp compares bits, so a result that differs only in the sign of a zero still fails.
    EXPECT_EQ(std::memcmp(&longWay.rotation, &shortcut.rotation, sizeof(Matrix4)), 0) << trial;
    EXPECT_EQ(std::memcmp(&longWay.inverseRotation, &shortcut.inverseRotation, sizeof(Matrix4)), 0) << trial;
    EXPECT_EQ(std::memcmp(&longWay.inverseInertiaWorld, &shortcut.inverseInertiaWorld, sizeof(Matrix3)), 0) << trial;
    EXPECT_EQ(std::memcmp(&longWay.inertiaWorld, &shortcut.inertiaWorld, sizeof(Matrix3)), 0) << trial;
  }
}
