#include "physics/joint_point_pair.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tests/physics/world_fixture.h"

namespace {

// A small generator of its own, so that the cases do not depend on the program's.
struct Numbers {
  std::uint32_t state;
  float Next(float low, float high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
  }
  Vector3 Next3(float low, float high) { return {Next(low, high), Next(low, high), Next(low, high)}; }
};

// A chip somewhere, turned anyhow, moving and spinning with momenta that need not match its velocities.
void Scatter(Chip& chip, Numbers& n) {
  chip.rotation = Matrix4::FromMatrix3(Matrix3::FromEulerDegrees(n.Next(-180, 180), n.Next(-180, 180), n.Next(-180, 180)));
  chip.position = n.Next3(-2, 2);
  chip.UpdateMatrices();
  chip.velocity = n.Next3(-3, 3);
  chip.angularVelocity = n.Next3(-5, 5);
  chip.momentum = n.Next3(-40, 40);
  chip.angularMomentum = n.Next3(-4, 4);
  chip.impulseSum = n.Next3(-1, 1);
  chip.angularImpulseSum = n.Next3(-1, 1);
}

// Every float the solves write, as bits.
std::vector<std::uint32_t> Written(const World& world, float sum) {
  std::vector<std::uint32_t> bits{std::bit_cast<std::uint32_t>(sum)};
  for (int k = 0; k < world.chipCount; ++k) {
    const Chip& c = *world.chips[k];
    for (const Vector3& v : {c.momentum, c.angularMomentum, c.impulseSum, c.angularImpulseSum})
      for (float f : {v.x, v.y, v.z}) bits.push_back(std::bit_cast<std::uint32_t>(f));
  }
  return bits;
}

enum class Parent { kPanel, kCowlOnACore, kMassless };

// The pair's solve against World::SolvePointJoint at the two points, one after the other.
TEST(JointPointPair, GivesTheTwoSingleSolvesBitForBit) {
  for (const Parent kind : {Parent::kPanel, Parent::kCowlOnACore, Parent::kMassless}) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      std::vector<std::uint32_t> results[2];
      for (int paired = 0; paired < 2; ++paired) {
        Numbers n{seed};
        auto world = MakeWorld();
        world->dt = n.Next(0.0005f, 0.01f);
        // Two massless bodies make the impulse matrix singular: its inverse is zero.
        const bool massless = kind == Parent::kMassless;
        Chip* core = AddPanel(*world, massless ? 0.0f : n.Next(100, 3000));
        Chip* parent = core;
        if (kind == Parent::kCowlOnACore) {
          parent = AddPanel(*world, 0, BodyKind::kCowl);
          ASSERT_NE(world->ConnectFixed(core, {0.3f, 0, 0}, parent, {-0.3f, 0, 0}, {0, 0, -1}, 0), nullptr);
        }
        Chip* child = AddPanel(*world, massless ? 0.0f : n.Next(100, 3000));
        for (int k = 0; k < world->chipCount; ++k) Scatter(*world->chips[k], n);
        // Anchors near the panels' edges, the gap between them anything from none to large.
        const Vector3 anchorParent = n.Next3(-0.4f, 0.4f);
        const Vector3 anchorChild = seed % 3 == 0 ? anchorParent : n.Next3(-0.4f, 0.4f);
        const Vector3 offset = (seed % 2 == 0 ? 1.0f : -1.0f) * n.Next3(-1, 1).Normalize();
        float sum = 0;
        if (paired == 1) {
          sum = SolvePointPair(*world, parent, anchorParent, child, anchorChild, offset);
        } else {
          sum = world->SolvePointJoint(parent, anchorParent + offset, child, anchorChild + offset);
          sum += world->SolvePointJoint(parent, anchorParent - offset, child, anchorChild - offset);
        }
        results[paired] = Written(*world, sum);
      }
      ASSERT_EQ(results[0], results[1]) << "parent kind " << static_cast<int>(kind) << ", seed " << seed;
    }
  }
}

}  // namespace
