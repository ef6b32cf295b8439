#include <gtest/gtest.h>

#include "base/scalar_math.h"
#include "tests/base/math_test_util.h"
#include "tests/physics/world_fixture.h"

TEST(ChipMotion, SpeedCaps) {
  // Two panels, chips 0 and 1 of the table; the cap follows the root of the moving chip's tree, not the
  // chip's own place in the table.
  const struct {
    const char* name;
    int moving;  // the chip given the speed
    int parent;  // the chip it is joined below, or -1 for a tree of its own
    float speed, expected;
  } cases[] = {
      {"player at the cap", 0, -1, 140, 140},
      {"player above the cap", 0, -1, 150, 140},
      {"loose tree between the caps", 1, -1, 150, 150},
      {"loose tree at the upper cap", 1, -1, 175, 175},
      {"loose tree above the upper cap", 1, -1, 200, 175},
      {"a child of the player's model", 1, 0, 150, 140},
      {"chip 0 as the child of a loose root", 0, 1, 150, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeWorld();
    Chip* panels[] = {AddPanel(*world), AddPanel(*world)};
    if (c.parent >= 0) {
      Chip* parent = panels[c.parent];
      ASSERT_NE(world->ConnectHinge(parent, {0, 0, 0.3f}, panels[c.moving], {0, 0, -0.3f}, {1, 0, 0}, 0, 1, 1),
                nullptr);
      world->InitChipTree(parent, parent);
      ASSERT_EQ(panels[c.moving]->root, parent);
    }
    Chip* chip = panels[c.moving];
    const Vector3 direction = Vector3(3, 0, 4).Normalize();
    chip->momentum = direction * (c.speed * chip->mass);
    chip->Integrate();
    EXPECT_NEAR(chip->velocity.Length(), c.expected, 1e-3f);
    ExpectNear(chip->velocity.Normalize(), direction);
    EXPECT_NEAR(chip->momentum.Length(), c.expected * chip->mass, 1e-1f);
  }
  // Objects: object 0 takes the player's cap, the others the loose one.
  auto world = MakeWorld();
  Chip* balls[2];
  for (Chip*& ball : balls) {
    ball = world->AddObject(CollisionShape::kSphere, false, 1, 1, 1, 1, 0, 0, 0);
    ball->momentum = Vector3(150, 0, 0) * ball->mass;
    ball->Integrate();
  }
  EXPECT_NEAR(balls[0]->velocity.x, 140, 1e-3f);
  EXPECT_NEAR(balls[1]->velocity.x, 150, 1e-3f);
}

TEST(ChipMotion, SpinCap) {
  const struct {
    const char* name;
    float spin, expected;
  } cases[] = {
      {"far above the cap", 5000, kPi / 2 * 2400},
      {"just below the cap", 3769, 3769},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = MakeWorld();
    world->dt = 1.0f / 2400;
    Chip* chip = world->AddObject(CollisionShape::kSphere, false, 1, 1, 1, 1, 0, 0, 0);
    chip->angularMomentum = Vector3(0, c.spin, 0).TransformByMatrix3(chip->inertiaWorld);
    chip->Integrate();
    EXPECT_NEAR(chip->angularVelocity.y, c.expected, 0.1f);
    EXPECT_NEAR(chip->angularMomentum.y, c.expected * chip->inertiaWorld.m22, 10.0f);
  }
}

TEST(ChipMotion, TrapezoidPositionAndOrientation) {
  auto world = MakeWorld();
  Chip* chip = AddPanel(*world);
  const float dt = world->dt;
  chip->ApplyImpulse(Vector3(10, 0, 0) * chip->mass, chip->position);
  chip->Integrate();
  EXPECT_NEAR(chip->position.x, 10 * dt / 2, 1e-6f);
  chip->Integrate();
  EXPECT_NEAR(chip->position.x, 10 * dt * 1.5f, 1e-6f);
  EXPECT_EQ(chip->worldMatrix.m41, chip->position.x);

  // A steady spin about y turns the body by the integrated angle.
  chip->angularMomentum = Vector3(0, 3, 0).TransformByMatrix3(chip->inertiaWorld);
  for (int i = 0; i < 100; ++i) chip->Integrate();
  const Vector3 x = Vector3(1, 0, 0).TransformCoord(chip->rotation);
  EXPECT_NEAR(Vector3(1, 0, 0).AngleBetween(x), 3 * 100 * dt, 1e-3f);
  ExpectNear(chip->inertiaWorld.Multiply(chip->inverseInertiaWorld), Matrix3::Identity(), 1e-4f);
}

TEST(ChipMotion, ImpulsesForcesAndTorques) {
  auto world = MakeWorld();
  Chip* chip = AddPanel(*world);
  chip->position = {1, 0, 0};
  chip->ApplyImpulse({0, 2, 0}, {2, 0, 0});  // arm (1, 0, 0)
  EXPECT_EQ(chip->momentum, Vector3(0, 2, 0));
  EXPECT_EQ(chip->angularMomentum, Vector3(0, 0, 2));
  EXPECT_EQ(chip->impulseSum, Vector3(0, 2, 0));
  EXPECT_EQ(chip->angularImpulseSum, Vector3(0, 0, 2));

  // A force applied outside the step lasts one sub-step.
  ASSERT_FLOAT_EQ(world->dt, 1.0f / 300);
  chip->ApplyForce({300, 0, 0}, chip->position);
  EXPECT_NEAR(chip->momentum.x, 1.0f, 1e-6f);
  chip->ApplyTorque({0, 300, 0});
  EXPECT_NEAR(chip->angularMomentum.y, 1.0f, 1e-6f);
  // A local torque about the body's x axis of a chip turned 90 degrees about y acts about world -z.
  chip->rotation = Matrix4().RotateY(kPi / 2);
  chip->angularMomentum = Vector3();
  chip->ApplyLocalTorque({300, 0, 0});
  ExpectNear(chip->angularMomentum, {0, 0, -1});
}

TEST(ChipMotion, ImpulseMatrixGivesTheVelocityChangeAtTheArm) {
  auto world = MakeWorld();
  Chip* chip = world->AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.3f, 20, 35, 50);
  chip->rotation = Matrix4().RotateX(0.4f).RotateZ(1.0f);
  chip->UpdateMatrices();
  EXPECT_EQ(chip->ImpulseMatrix({0, 0, 0}), Matrix3::Diagonal(chip->inverseMass, chip->inverseMass, chip->inverseMass));

  const Vector3 arm(0.2f, -0.1f, 0.3f);
  const Vector3 impulses[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 0.7f}};
  for (const Vector3& j : impulses) {
    // Velocity at the arm after the impulse, from the definitions: v + w x r.
    const Vector3 dw = arm.Cross(j).TransformByMatrix3(chip->inverseInertiaWorld);
    const Vector3 dv = j * chip->inverseMass + dw.Cross(arm);
    ExpectNear(j.TransformByMatrix3(chip->ImpulseMatrix(arm)), dv, 1e-5f);
  }
}

TEST(ChipMotion, ACowlIsNeverIntegrated) {
  auto world = MakeWorld();
  Chip* cowl = AddPanel(*world, 0, BodyKind::kCowl);
  cowl->position = {1, 2, 3};
  cowl->velocity = {5, 0, 0};
  cowl->momentum = {9, 9, 9};
  cowl->Integrate();
  EXPECT_EQ(cowl->position, Vector3(1, 2, 3));
  EXPECT_EQ(cowl->velocity, Vector3(5, 0, 0));
}
