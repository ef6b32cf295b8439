// Joint drift correction: once per sub-step, before contacts and joints are solved, every child of a
// heavy tree is turned and moved back toward its joint by a share of its drift (the joint's damper),
// and joints whose axes or anchors have drifted too far break.
#include "physics/world.h"

namespace {

// Trees lighter than this sag little enough that the impulse solvers alone hold them, kg.
constexpr float kDriftCorrectionMass = 800.0f;
// An axis tilt (after the damper share) above this breaks the joint, radians (pi / 10).
constexpr double kBreakingTilt = 0.3141592653589793;
// An anchor drift above this in two consecutive corrections breaks the joint, metres.
constexpr float kBreakingDrift = 0.3f;

bool CarriesNoDriftBelow(const Chip& chip) {
  return chip.bodyKind == BodyKind::kWheel || chip.bodyKind == BodyKind::kRlw;
}

}  // namespace

void World::BreakDriftedJoint(Chip* child) {
  Detach(child);
  child->state = ChipState::kBroken;
  child->momentum /= 10.0f;
  child->angularMomentum /= 10.0f;
}

void World::CorrectJointDrift(Chip* chip, DriftHandOff* handOff) {
  if (chip->IsCowl()) return;
  if (chip->root->treeMass < kDriftCorrectionMass) return;
  constexpr float kSubsteps = static_cast<float>(g_Substeps);

  // childCount is read afresh for every slot: nothing here changes it, but a break returns at once.
  for (int i = 0; i < chip->childCount; ++i) {
    JointSlot& slot = chip->joints[i];
    Chip* child = slot.child;
    if (child == nullptr) continue;

    // The spring setting gates the correction; below 1 the joint is left to its solver.
    if (slot.spring >= 1.0f) {
      float k = slot.damper;
      if (k < 0.0f) k = 0.0f;
      if (k > 1.0f) k = 1.0f;

      // Turn the child's axis back toward the parent's about their common perpendicular.
      const Vector3 axisParent = slot.axis.TransformCoord(chip->rotation);
      const Vector3 axisChild = slot.axis.TransformCoord(child->rotation);
      const Vector3 across = axisParent.Cross(axisChild).NormalizeSafe();
      bool turned = false;
      if (across.Length() > 0.0001f) {
        const float tilt = axisParent.AngleBetweenUnit(axisChild) * k;
        if (static_cast<double>(tilt) > kBreakingTilt) {
          BreakDriftedJoint(child);
          return;
        }
        child->rotation = child->rotation.RotateAxis(across, tilt * -10.0f / kSubsteps);
        child->UpdateMatrices();
        turned = true;
      }

      // A cowl is placed by its fixed joint every iteration; its anchor and subtree are left alone.
      if (child->IsCowl()) continue;

      // Move the child's anchor back toward the parent's.
      const Vector3 anchor = chip->position + slot.anchorParent.TransformCoord(chip->rotation);
      const Vector3 drift = anchor - slot.anchorChild.TransformCoord(child->rotation) - child->position;
      const float distance = drift.Length();
      if (distance > kBreakingDrift && slot.lastDrift > kBreakingDrift) {
        BreakDriftedJoint(child);
        return;
      }
      slot.lastDrift = distance;
      child->position += (drift * (10.0f * k)).Divide(kSubsteps);
      // After the turn above only the drawing transform depends on the position; everything else
      // UpdateMatrices derives from the rotation is already current.
      if (turned)
        child->worldMatrix = child->rotation.Translate(child->position);
      else
        child->UpdateMatrices();
    }

    if (CarriesNoDriftBelow(*child)) continue;
    if (handOff == nullptr || !handOff->Take(*child)) CorrectJointDrift(child, handOff);
  }
}
