// Joints between a chip and its children: connecting them, the point constraint that axles and hinges
// share, the three kinds' solvers, and the tree solver that measures stress and breaks joints.
//
// A cowl is massless and never integrated; its fixed joint carries it welded to its parent. An axle or
// hinge that hangs from a cowl therefore acts on the cowl's nearest ancestor with mass: the joint's
// anchor and axis follow the cowl's pose, while velocities, momenta, mass, inertia and the impulses
// are those of that ancestor. So a wheel under a cowl turns and carries the load of the body the cowl
// is fixed to, and no solver reads the cowl's zero inverse mass as a body.
#include <cmath>

#include "base/scalar_math.h"
#include "physics/avx2_clones.h"
#include "physics/draw_source.h"
#include "physics/joint_point_pair.h"
#include "physics/joint_lanes.h"
#include "physics/joint_plan.h"
#include "physics/step_sharing.h"
#include "physics/world.h"

namespace {

// One end of a point constraint: where the anchor is, and the body and arm that take the impulse.
struct JointEnd {
  Chip* body;
  Vector3 point;
  Vector3 arm;
};

[[gnu::always_inline]] inline JointEnd MakeEnd(Chip* chip, const Vector3& anchor, Chip* body) {
  const Vector3 r = anchor.TransformCoord(chip->rotation);
  const Vector3 point = chip->position + r;
  return {body, point, body == chip ? r : point - body->position};
}

// Velocity of the anchor from the momenta as they stand now.
[[gnu::always_inline]] inline Vector3 CurrentAnchorVelocity(const JointEnd& end) {
  const Chip& c = *end.body;
  const Vector3 spin = c.angularMomentum.TransformByMatrix3(c.inverseInertiaWorld);
  return c.momentum * c.inverseMass + spin.Cross(end.arm);
}

}  // namespace

HingeReference MakeHingeReference(const Vector3& axis, float angle) {
  const float theta = angle * kDegreesToRadians + kPi;
  const Vector3 ref = Abs(axis.y) < 0.5f ? Vector3(0, 1, 0).Cross(axis) : Vector3(1, 0, 0).Cross(axis);
  const Matrix3 back = Matrix3().RotateAxis(axis, -theta);
  HingeReference reference;
  reference.axis = axis;
  reference.angle = angle;
  reference.made = 1;
  reference.parentSide = ref;
  reference.childSide = (-ref).TransformByMatrix3(back);
  return reference;
}

JointSlot* World::Connect(JointKind kind, Chip* parent, const Vector3& anchorParent, Chip* child,
                          const Vector3& anchorChild, const Vector3& axis, float angle) {
  if (parent == nullptr || child == nullptr || child == parent) return nullptr;
  if (child->parent != nullptr || parent->childCount >= kMaxJointsPerChip) return nullptr;
  // A zero (or non-finite) axis has no direction: normalised it would become a far value that
  // poisons every pose and solve of the tree.
  const float axisLength = axis.Length();
  if (!(axisLength > 0.0f) || !std::isfinite(axisLength)) return nullptr;
  // Joining the top of the parent's own tree below it would close a loop.
  Chip* top = parent;
  while (top->parent != nullptr) top = top->parent;
  if (top == child) return nullptr;

  JointSlot* slot = &parent->joints[parent->childCount];
  child->parent = parent;
  child->root = parent->root;
  child->ownSlot = slot;
  parent->childCount += 1;
  slot->kind = kind;
  slot->child = child;
  slot->anchorParent = anchorParent;
  slot->anchorChild = anchorChild;
  slot->axis = axis.Normalize();
  // A first pose at the joint; callers pose the whole tree with InitChipTree before it moves.
  const Matrix3 turn = Matrix3().RotateAxis(slot->axis, angle * kDegreesToRadians);
  child->rotation = Matrix4::FromMatrix3(turn.Multiply(Matrix3::FromMatrix4(parent->rotation)));
  child->position = parent->position + anchorParent.TransformCoord(parent->rotation) -
                    anchorChild.TransformCoord(child->rotation);
  child->UpdateMatrices();
  return slot;
}

JointSlot* World::ConnectAxle(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                              const Vector3& axis, float brake) {
  JointSlot* slot = Connect(JointKind::kAxle, parent, anchorParent, child, anchorChild, axis, 0.0f);
  if (slot == nullptr) return nullptr;
  slot->brake = brake;
  slot->spring = 1.0f;
  slot->damper = 0.5f;
  slot->lastDrift = 0.0f;
  slot->breakThreshold = (parent->density + child->density) * breakFactor;
  return slot;
}

JointSlot* World::ConnectHinge(Chip* parent, const Vector3& anchorParent, Chip* child,
                               const Vector3& anchorChild, const Vector3& axis, float angle, float spring,
                               float damper) {
  JointSlot* slot = Connect(JointKind::kHinge, parent, anchorParent, child, anchorChild, axis, angle);
  if (slot == nullptr) return nullptr;
  slot->angle = angle;
  slot->spring = spring;
  slot->damper = damper;
  slot->lastDrift = 0.0f;
  slot->breakThreshold = (parent->density + child->density) * breakFactor;
  return slot;
}

JointSlot* World::ConnectFixed(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                               const Vector3& axis, float angle) {
  JointSlot* slot = Connect(JointKind::kFixed, parent, anchorParent, child, anchorChild, axis, angle);
  if (slot == nullptr) return nullptr;
  slot->angle = angle;
  return slot;
}

float World::SolvePointJoint(Chip* a, const Vector3& anchorA, Chip* b, const Vector3& anchorB) {
  const JointEnd endA = MakeEnd(a, anchorA, DynamicBody(a));
  const JointEnd endB = MakeEnd(b, anchorB, b);
  Chip& bodyA = *endA.body;
  Chip& bodyB = *endB.body;

  // The relative anchor velocity from the stored velocities (arm first in the cross product).
  const Vector3 oldA = bodyA.velocity + endA.arm.Cross(bodyA.angularVelocity);
  const Vector3 oldB = bodyB.velocity + endB.arm.Cross(bodyB.angularVelocity);
  const Vector3 dOld = oldB - oldA;

  const Matrix3 k = bodyA.ImpulseMatrix(endA.arm).Add(bodyB.ImpulseMatrix(endB.arm));
  const Matrix3 kInverse = k.Inverse();

  const Vector3 dNow = CurrentAnchorVelocity(endB) - CurrentAnchorVelocity(endA);

  // The gap closes at a rate that grows with the square root of its size.
  const Vector3 gap = endB.point - endA.point;
  const float gain = 10.0f * Sqrt(gap.Length());
  const Vector3 target = dNow + dOld * 0.5f + (gap * gain).Divide(dt);
  const Vector3 impulse = target.TransformByMatrix3(kInverse);

  bodyA.ApplyImpulseRel(impulse, endA.arm);
  bodyB.ApplyImpulseRel(-impulse, endB.arm);
  return impulse.Length();
}

namespace {

float SolveOrderedPair(World& world, Chip* parent, const Vector3& anchorParent, Chip* child,
                       const Vector3& anchorChild, const Vector3& axis, DrawSource& draws) {
  // Two points one unit apart along the axis leave the child free to turn only about it. The order
  // of the two solves is drawn, one number per call.
  const int draw = draws.Next();
  const bool plusFirst = (draw & 1) != 0;
  const float sign = plusFirst ? 1.0f : -1.0f;
  return SolvePointPair(world, parent, anchorParent, child, anchorChild, axis * sign);
}

VANTOR_AVX2_CLONES float SolveAxle(World& world, Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                const Vector3& axis, float brake, DrawSource& draws) {
  Chip& body = *DynamicBody(parent);
  const Vector3 a = axis.TransformCoord(parent->rotation);
  const Vector3 wp = body.angularVelocity;
  const Vector3 wc = child->angularVelocity;
  const Vector3 s(a.x * a.x * (wp.x - wc.x), a.y * a.y * (wp.y - wc.y), a.z * a.z * (wp.z - wc.z));
  Vector3 brakeImpulse = s.NormalizeSafe() * brake * world.dt;
  if (s.Length() < brakeImpulse.Length()) brakeImpulse = s;
  body.angularMomentum -= brakeImpulse;
  child->angularMomentum += brakeImpulse;
  return SolveOrderedPair(world, parent, anchorParent, child, anchorChild, axis, draws);
}

// SolveHingeJoint with the joint's reference vectors already made.
VANTOR_AVX2_CLONES float SolveHinge(World& world, Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                 const Vector3& axis, const HingeReference& reference, float spring, float damper,
                 DrawSource& draws) {
  constexpr float kSubsteps = static_cast<float>(g_Substeps);
  constexpr float kGain = 10.0f / g_JointIterations * 30.0f / g_FramesPerSecond * 10.0f / g_Substeps;
  float ks = spring * kGain;
  if (ks > 10.0f / kSubsteps) ks = 10.0f / kSubsteps;
  if (ks < 0.0f) ks = 0.0f;
  float kd = damper * kGain;
  if (kd > 5.0f / kSubsteps) kd = 5.0f / kSubsteps;
  if (kd < 0.0f) kd = 0.0f;

  // The axis in world axes, and the reference vector across it seen from both sides (equal in the
  // joint's rest pose).
  using namespace joint_lanes;
  Float4 aPLanes = Lanes(axis), aCLanes = Lanes(axis);
  Float4 cPLanes = Lanes(reference.parentSide), cCLanes = Lanes(reference.childSide);
  TransformCoords(aPLanes, parent->rotation, aCLanes, child->rotation, cPLanes, parent->rotation, cCLanes,
                  child->rotation);
  const Vector3 aP = ToVector3(aPLanes), aC = ToVector3(aCLanes);
  const Vector3 cP = ToVector3(cPLanes), cC = ToVector3(cCLanes);

  const Vector3 n = cP.Cross(aP);
  float err = cP.AngleBetweenUnit(cC) * 5.729578f;  // tenths of a degree
  if (n.Dot(cC) >= 0.0f) err = -err;
  const float sp = err * ks * ks * 0.5f;

  Chip& body = *DynamicBody(parent);
  const float totalMass = body.mass + child->mass;
  float m = 0.0f;
  if (totalMass != 0.0f) {
    m = sp *
        (aC.TransformByMatrix3(child->inertiaWorld).Length() * body.mass +
         aP.TransformByMatrix3(body.inertiaWorld).Length() * child->mass) /
        totalMass / world.dt;
  }
  const Vector3 absAP(Abs(aP.x), Abs(aP.y), Abs(aP.z));
  const Vector3 d = absAP.MulComponents(body.angularMomentum - child->angularMomentum) * kd - aP * m;
  body.angularMomentum -= d;
  child->angularMomentum += d;

  // The spring and damper impulse does not count as stress.
  return SolveOrderedPair(world, parent, anchorParent, child, anchorChild, axis, draws);
}

}  // namespace

float World::SolveAxleJoint(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                            const Vector3& axis, float brake) {
  DrawSource draws;
  return SolveAxle(*this, parent, anchorParent, child, anchorChild, axis, brake, draws);
}

float World::SolveHingeJoint(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                             const Vector3& axis, float angle, float spring, float damper) {
  const HingeReference reference = MakeHingeReference(axis, angle);
  DrawSource draws;
  return SolveHinge(*this, parent, anchorParent, child, anchorChild, axis, reference, spring, damper, draws);
}

void World::SolveFixedJoint(Chip* parent, const Vector3& anchorParent, Chip* child, const Vector3& anchorChild,
                            const Vector3& axis, float angle) {
  child->velocity = parent->velocity;
  child->position = parent->position + anchorParent.TransformCoord(parent->rotation) -
                    anchorChild.TransformCoord(child->rotation) +
                    (parent->velocity * dt).Divide(static_cast<float>(g_JointIterations));
  child->rotation = parent->rotation.RotateAxis(axis.TransformCoord(parent->rotation), angle * kDegreesToRadians);
  child->UpdateMatrices();
}

void World::SolveJointTree(Chip* chip) {
  JointWalk walk = sharing_->SerialWalk();
  WalkJointTree(*this, chip, walk);
}

VANTOR_AVX2_CLONES void WalkJointTree(World& world, Chip* chip, JointWalk& walk) {
  float stress = 0.0f;  // one value for the whole loop: a fixed joint leaves the previous slot's
  for (int i = 0; i < chip->childCount; ++i) {
    const int k = world.jointOrderToggle ? i : chip->childCount - 1 - i;
    JointSlot& slot = chip->joints[k];
    Chip* child = slot.child;
    if (child == nullptr) continue;
    const std::int32_t solvedAhead = walk.plan != nullptr ? walk.plan->TakeSolvedAhead(*child) : -1;
    if (solvedAhead >= 0) {
      // Solved ahead on another thread with the draws that come here in order: passed over.
      walk.draws.Skip(solvedAhead);
    } else {
      WalkJointTree(world, child, walk);
    }

    switch (slot.kind) {
      case JointKind::kAxle:
        stress = SolveAxle(world, chip, slot.anchorParent, child, slot.anchorChild, slot.axis, slot.brake,
                           walk.draws) *
                 0.4f;
        break;
      case JointKind::kHinge:
        // The reference vectors change only with the axis or the angle (a script may set the angle).
        if (!slot.hingeReference.MadeFrom(slot.axis, slot.angle))
          slot.hingeReference = MakeHingeReference(slot.axis, slot.angle);
        stress = SolveHinge(world, chip, slot.anchorParent, child, slot.anchorChild, slot.axis,
                            slot.hingeReference, slot.spring, slot.damper, walk.draws) *
                 0.8333333f;
        break;
      case JointKind::kFixed:
        world.SolveFixedJoint(chip, slot.anchorParent, child, slot.anchorChild, slot.axis, slot.angle);
        break;
      case JointKind::kNone:
        break;
    }
    child->stressAverage = (stress + 4.0f * child->stressAverage) * 0.2f;

    const bool breaksAtAll = slot.kind == JointKind::kAxle || slot.kind == JointKind::kHinge;
    if (!world.breakable || !breaksAtAll) continue;
    const bool averageRule = slot.kind == JointKind::kHinge && child->bodyKind != BodyKind::kHub &&
                             static_cast<double>(child->stressAverage) >
                                 static_cast<double>(slot.breakThreshold) * 0.3333333333333333;
    if (averageRule || stress > slot.breakThreshold) {
      if (walk.breaks != nullptr) walk.breaks->fetch_add(1, std::memory_order_relaxed);
      world.Detach(child);
      child->state = ChipState::kBroken;
      child->momentum *= 0.1f;
      child->angularMomentum *= 0.1f;
    }
  }
}
