/*
 * Exercises the physics world through its public tables and calls. It covers chip and object
 * tables that refuse entries past their capacity, the defaults a new ball gets, and how creation
 * angles turn a box's points and inertia. It also covers detaching chips from a hinge tree and
 * rebuilding it, stopping and freeing chips, and replacing the land mesh. Each test builds a fresh
 * world with MakeWorld, so no state passes between tests. The tree test must connect its hinges
 * before InitChipTree, which then sets roots, parents and states from the joints.
 */
#include "physics/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics/land_mesh.h"
#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"
#include "tests/physics/world_fixture.h"

TEST(World, TablesRefuseTheEntryBeyondTheirCapacity) {
  auto world = MakeWorld();
  for (int k = 0; k < World::kMaxChips; ++k) ASSERT_NE(AddPanel(*world), nullptr);
  // Once the chip table is full, AddChip returns null and leaves chipCount at the capacity instead
  // of overwriting a slot.
  EXPECT_EQ(world->AddChip(CollisionShape::kBox, false, 1, 1, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(world->chipCount, World::kMaxChips);
  // A filled slot still records its own index and its owning world, so the entries added before
  // the refusal stay intact.
  EXPECT_EQ(world->chips[511]->index, 511);
  EXPECT_EQ(world->chips[511]->world, world.get());

  for (int k = 0; k < World::kMaxObjects; ++k)
    ASSERT_NE(world->AddObject(CollisionShape::kSphere, false, 1, 1, 1, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(world->AddObject(CollisionShape::kSphere, false, 1, 1, 1, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(world->objectCount, World::kMaxObjects);
}

TEST(World, NewObjectAndCreationAngles) {
  auto world = MakeWorld();
  Chip* ball = world->AddObject(CollisionShape::kSphere, false, 1, 1, 1, 2, 0, 0, 0);
  // The density argument 2 is stored as 2000, and the mass 1047.2 matches 2000 × (4/3)π × 0.5³, a
  // sphere whose size 1 acts as its diameter.
  EXPECT_EQ(ball->density, 2000.0f);
  EXPECT_NEAR(ball->mass, 1047.1975f, 1e-2f);
  EXPECT_EQ(ball->type, ChipType::kBall);
  // A new object starts at (0, 5, 0), not at the origin.
  EXPECT_EQ(ball->position, Vector3(0, 5, 0));
  EXPECT_EQ(ball->restitution, 0.4f);
  EXPECT_EQ(ball->friction, 0.7f);
  EXPECT_EQ(ball->friction2, 0.6f);
  EXPECT_EQ(ball->drag, 0.5f);
  EXPECT_EQ(ball->index, 0);

  // A box turned 90 degrees about y: (hx, 0, 0) becomes (0, 0, -hx), x and z inertia swap.
  Chip* plain = world->AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.2f, 0, 0, 0);
  Chip* turned = world->AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.2f, 0, 90, 0);
  ExpectNear(turned->pointsAll.points[0], {0, 0, -0.3f});
  EXPECT_NEAR(turned->inertiaBody.m11, plain->inertiaBody.m33, 1e-4f);
  EXPECT_NEAR(turned->inertiaBody.m33, plain->inertiaBody.m11, 1e-4f);
  ExpectNear(Matrix3::FromMatrix4(turned->shapeRotation), Matrix3().RotateY(kPi / 2));

  // InitChip re-creates an existing chip in place with a new shape; the cylinder's radius comes
  // out as half of its 0.9 size.
  world->InitChip(turned, CollisionShape::kCylinder, true, 0.9f, 0.05f, 0.9f, 0, 0, 0);
  EXPECT_EQ(turned->shape, CollisionShape::kCylinder);
  EXPECT_EQ(turned->fixed, 1);
  EXPECT_EQ(turned->pointsAll.count, 13);
  EXPECT_NEAR(turned->radius, 0.45f, 1e-6f);
}

TEST(World, DetachAndReattachKeepTheTreeConsistent) {
  auto world = MakeWorld();
  Chip* root = AddPanel(*world);
  Chip* a = AddPanel(*world);
  Chip* b = AddPanel(*world);
  ASSERT_NE(world->ConnectHinge(root, {0, 0, 0.3f}, a, {0, 0, -0.3f}, {1, 0, 0}, 30, 1, 0.5f), nullptr);
  ASSERT_NE(world->ConnectHinge(a, {0, 0, 0.3f}, b, {0, 0, -0.3f}, {1, 0, 0}, 0, 1, 0.5f), nullptr);
  b->pointsAttached.count = 6;  // as the factory leaves out the joined edge
  b->pointsActive = b->pointsAttached;
  world->InitChipTree(root, root);

  // Detaching null or a root changes nothing: the root keeps its one child slot filled.
  world->Detach(nullptr);
  world->Detach(root);
  EXPECT_EQ(root->childCount, 1);
  EXPECT_EQ(root->joints[0].child, a);

  a->power = 7;
  // Detaching a keeps the slot count and remembers a in detachedChild, which InitChipTree later
  // uses to join it again; a becomes the root of its own subtree, b included.
  world->Detach(a);
  EXPECT_EQ(root->childCount, 1);
  EXPECT_EQ(root->joints[0].child, nullptr);
  EXPECT_EQ(root->joints[0].detachedChild, a);
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(a->ownSlot, nullptr);
  EXPECT_EQ(a->root, a);
  EXPECT_EQ(b->root, a);
  // The power a had at the moment it was cut off is kept in releasedPower.
  EXPECT_EQ(a->releasedPower, 7.0f);
  // A detached chip collides with all of its points again, not only those left free by its joints.
  EXPECT_EQ(a->pointsActive.count, a->pointsAll.count);

  world->Detach(b);  // a detached leaf
  a->state = b->state = ChipState::kBroken;
  a->strength = -1;
  a->position = {50, 50, 50};
  // b, detached as a leaf, now has all 9 of its points active instead of the 6 set above.
  EXPECT_EQ(b->pointsActive.count, 9);

  // Rebuilding from the root rejoins every remembered child, so state, root and strength are reset
  // even for chips marked broken and moved away.
  world->InitChipTree(root, root);
  for (Chip* chip : {a, b}) {
    EXPECT_EQ(chip->root, root);
    EXPECT_EQ(chip->state, ChipState::kInTree);
    EXPECT_EQ(chip->strength, 10000.0f);
  }
  EXPECT_EQ(a->parent, root);
  EXPECT_EQ(a->ownSlot, &root->joints[0]);
  EXPECT_EQ(root->joints[0].child, a);
  EXPECT_EQ(root->joints[0].detachedChild, a);  // kept
  EXPECT_EQ(b->pointsActive.count, 9);          // a re-attached leaf keeps its full set
  // Each joint's two anchors coincide again, so the rebuild also moved the chips back into place.
  ExpectNear(AnchorGap(*root, root->joints[0]), {0, 0, 0});
  ExpectNear(AnchorGap(*a, a->joints[0]), {0, 0, 0});
  // a is turned by its 30-degree angle about x.
  ExpectNear(Matrix3::FromMatrix4(a->rotation), Matrix3().RotateX(30 * kDegreesToRadians));

  // order must stay a permutation of 0..chipCount-1; sorting it and comparing with the identity
  // shows that no index was lost or repeated.
  std::vector<int> order(world->order, world->order + world->chipCount);
  std::sort(order.begin(), order.end());
  for (int k = 0; k < world->chipCount; ++k) EXPECT_EQ(order[k], k);
}

TEST(World, FreeAndStop) {
  auto world = MakeWorld();
  Chip* a = AddPanel(*world);
  AddPanel(*world);
  Chip* ball = world->AddObject(CollisionShape::kSphere, false, 1, 1, 1, 1, 0, 0, 0);
  a->position = {1, 2, 3};
  a->momentum = a->velocity = a->impulseSum = a->previousVelocity = {1, 1, 1};
  ball->momentum = {4, 4, 4};
  // StopAllChips clears every motion vector of the chips but leaves positions, and the object's
  // momentum, as they were.
  StopAllChips(*world);
  EXPECT_EQ(a->momentum, Vector3());
  EXPECT_EQ(a->velocity, Vector3());
  EXPECT_EQ(a->impulseSum, Vector3());
  EXPECT_EQ(a->previousVelocity, Vector3());
  EXPECT_EQ(a->position, Vector3(1, 2, 3));
  EXPECT_EQ(ball->momentum, Vector3(4, 4, 4));

  // A snapshot of the chips is freed with them (the sanitizer reports a leak otherwise).
  world->savedChips[0] = new Chip(*a);
  world->savedObjects[0] = new Chip(*ball);
  // Swapping the first two entries lets FreeChips be seen resetting order to the identity.
  world->order[0] = 1;
  world->order[1] = 0;
  // FreeChips empties the table, deletes the snapshots and restores order; FreeObjects then
  // empties the object table.
  world->FreeChips();
  EXPECT_EQ(world->chipCount, 0);
  EXPECT_EQ(world->chips[0], nullptr);
  EXPECT_EQ(world->savedChips[0], nullptr);
  EXPECT_EQ(world->order[0], 0);
  EXPECT_EQ(world->order[1], 1);
  world->FreeObjects();
  EXPECT_EQ(world->objectCount, 0);

  // dt comes out as a tenth of the frame time given: 0.1 becomes 0.01.
  world->SetFrameTime(0.1f);
  EXPECT_FLOAT_EQ(world->dt, 0.01f);
}

TEST(World, CreatingTheLandAgainReplacesTheLandChip) {
  auto world = MakeWorld();
  // With the arguments 3 and 1 the mesh holds one triangle; its land chip is fixed with an inverse
  // mass of zero, so contacts never move it.
  LandMesh* mesh = world->CreateLand(3, 1);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(world->landMesh, mesh);
  EXPECT_EQ(mesh->triangleCount, 1);
  ASSERT_NE(world->landChip, nullptr);
  EXPECT_EQ(world->landChip->shape, CollisionShape::kLand);
  EXPECT_EQ(world->landChip->fixed, 1);
  EXPECT_EQ(world->landChip->world, world.get());
  EXPECT_EQ(world->landChip->inverseMass, 0.0f);
  world->CreateLand(3, 1);  // the first mesh and land chip are freed, not leaked
  // Counts a mesh cannot hold leave no land at all.
  EXPECT_EQ(world->CreateLand(-1, 1), nullptr);
  EXPECT_EQ(world->CreateLand(3, kMaxLandTriangles + 1), nullptr);
  // A refused count also drops the land made before, so no stale mesh stays attached to the world.
  EXPECT_EQ(world->landChip, nullptr);
  EXPECT_EQ(world->landMesh, nullptr);
  world->CreateLand(3, 1);
  // Release frees the land as well, leaving both pointers null.
  world->Release();
  EXPECT_EQ(world->landChip, nullptr);
  EXPECT_EQ(world->landMesh, nullptr);
}
