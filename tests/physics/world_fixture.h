// A small world for the physics tests: panel chips as the chip factory makes them, and the joint
// iterations and integration of the world step without contacts, air or drift correction.
#pragma once

#include <memory>

#include "physics/world.h"

inline std::unique_ptr<World> MakeWorld() {
  auto world = std::make_unique<World>(1.0f / 30.0f, 10);
  world->gravity = Vector3();
  return world;
}

// A 0.6 × 0.1 × 0.6 box of the given density and body kind, at rest at the origin.
inline Chip* AddPanel(World& world, float density = 700.0f, BodyKind kind = BodyKind::kChip) {
  Chip* chip = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  chip->bodyKind = kind;
  chip->density = density;
  chip->Reset();
  return chip;
}

// A wheel-shaped cylinder, density 1300.
inline Chip* AddWheel(World& world) {
  Chip* chip = world.AddChip(CollisionShape::kCylinder, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  chip->type = ChipType::kWheel;
  chip->bodyKind = BodyKind::kWheel;
  chip->density = 1300.0f;
  chip->Reset();
  return chip;
}

// The joint iterations of `substeps` sub-steps: the solvers at the sub-step, the integration at an
// eighth of it, as the world step runs them.
inline void RunJointIterations(World& world, int substeps) {
  const float h = world.frameTime / static_cast<float>(world.substeps);
  const float k = h / static_cast<float>(g_JointIterations);
  for (int s = 0; s < substeps; ++s) {
    world.jointOrderToggle = world.jointOrderToggle ? 0 : 1;
    for (int i = 0; i < g_JointIterations; ++i) {
      world.dt = h;
      for (int c = 0; c < world.chipCount; ++c)
        if (world.chips[c]->parent == nullptr) world.SolveJointTree(world.chips[c]);
      world.dt = k;
      for (int c = 0; c < world.chipCount; ++c) world.chips[c]->Integrate();
      world.dt = h;
    }
  }
}

inline Vector3 AnchorGap(const Chip& parent, const JointSlot& slot) {
  const Chip& child = *slot.child;
  return (child.position + slot.anchorChild.TransformCoord(child.rotation)) -
         (parent.position + slot.anchorParent.TransformCoord(parent.rotation));
}
