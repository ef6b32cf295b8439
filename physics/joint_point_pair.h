// The point pair that axles and hinges share: two point constraints one unit apart along the joint
// axis, solved one after the other.
#pragma once

#include "base/vector3.h"

class World;
struct Chip;

// The body that takes a joint's impulses on the parent side: the chip itself, or for a cowl its
// nearest ancestor that is not a cowl (the cowl itself when there is none).
[[gnu::always_inline]] inline Chip* DynamicBody(Chip* chip);

// World::SolvePointJoint at the anchors moved by +offset, then at the anchors moved by -offset, on
// parent (through its DynamicBody) and child; returns the sum of the two impulse magnitudes. The
// result is the two calls' bit for bit: the terms that the first impulse cannot change (arms,
// velocities before the solve, the impulse matrices and their inverses, the gap terms) are made for
// both points at once, four arms to a register; only the velocities from the momenta follow each
// impulse.
float SolvePointPair(World& world, Chip* parent, const Vector3& anchorParent, Chip* child,
                     const Vector3& anchorChild, const Vector3& offset);

#include "physics/chip.h"

inline Chip* DynamicBody(Chip* chip) {
  Chip* body = chip;
  while (body->IsCowl() && body->parent != nullptr) body = body->parent;
  return body->IsCowl() ? chip : body;
}
