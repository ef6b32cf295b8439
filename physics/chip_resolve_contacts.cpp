// Contact resolution: one body's contact list of the sub-step turned into impulses on that body. A
// normal impulse with restitution weighted by each contact's share of the total penetration; a friction
// impulse that stops the sliding or, when the normal impulse cannot hold it, opposes it; the spin
// damping of wheels by the surface; dust where a fast body slides hard; and the push-out vector. Each
// body resolves only its own list: a contact between two bodies is mirrored in both lists.
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "physics/effect_pools.h"
#include "base/random.h"
#include "base/scalar_math.h"
#include "physics/world.h"

namespace {

constexpr float kFrictionFactor = 1.2f;    // on the second friction factor, and again on sliding
constexpr float kDustMeasure = 0.6f;       // share of the sliding impulse that the dust measure removes
constexpr float kDustThreshold = 30.0f;    // dust measure below which sliding sheds no dust
constexpr float kDustMaxSpeed = 0.1f;      // metres per frame
constexpr float kDustRise = 0.03f;         // metres per frame, upward
constexpr float kDustGrowth = 0.08f;
constexpr float kDustDecay = 0.04f;

bool IsWheel(const Chip& chip) { return chip.type == ChipType::kWheel || chip.type == ChipType::kRlw; }

// The effective mass term N · ((I⁻¹ applied to (r × N)) × r) of one body at the arm r.
float AngularTerm(const Chip& body, const Vector3& arm, const Vector3& normal) {
  return normal.Dot(arm.Cross(normal).TransformByMatrix3(body.inverseInertiaWorld).Cross(arm));
}

// The frame's friction record: the first entry's sums over the frame's sub-steps (the world step
// clears it), every later entry's holds the latest sub-step.
void RecordFriction(ContactEntry& entry, bool first, const Vector3& impulse) {
  if (first)
    entry.frictionImpulse += impulse;
  else
    entry.frictionImpulse = impulse;
}

// Dust where a contact slides hard; draws its numbers from the shared generator in a fixed order: one
// for every sliding contact, a second only when dust is emitted (the emission then draws its own).
void ShedDust(const Chip& chip, const ContactEntry& entry, float measure, float normal,
              const Vector3& tangent) {
  const int chance = Rand() % 100;
  if (!(chance < FloatToInt<int>(chip.velocity.Length()) && measure > kDustThreshold)) return;
  const int spread = Rand() % 100;
  float life = 0.0002f * static_cast<float>(spread) + 0.01f * (measure - kDustThreshold) - 0.01f;
  if (life > 1.0f)
    life = 1.0f;
  else if (life <= 0.0f)
    life = 0.0f;
  Vector3 velocity = (tangent * normal).Divide(5.0f);
  velocity.y += kDustRise;
  if (velocity.Length() > kDustMaxSpeed) velocity = velocity.Normalize().Divide(10.0f);
  g_Dust.Emit(entry.point, velocity, Vector3(), kDustGrowth, life, kDustDecay, 1.0f, 1.0f, 1.0f);
}

}  // namespace

void Chip::ResolveContacts() {
  if (IsCowl()) return;
  if (fixed) {
    worldMatrix = rotation.Translate(position);
    return;
  }
  if (contactCount <= 0) return;
  const int count = contactCount < kMaxContacts ? contactCount : kMaxContacts;

  float deepest = 0.0f;
  Vector3 deepestNormal;
  float depthSum = 0.0f;
  for (int k = 0; k < count; ++k) {
    depthSum += contacts[k].depth;
    if (contacts[k].depth < deepest) {
      deepest = contacts[k].depth;
      deepestNormal = contacts[k].normal;
    }
  }

  if (depthSum != 0.0f) {
    const float dt = world->dt;
    for (int k = 0; k < count; ++k) {
      ContactEntry& entry = contacts[k];
      if (!(entry.depth < 0.0f)) continue;
      const Chip& other = *entry.other;
      const Vector3 normal = entry.normal;

      const Vector3 arm = entry.point - position;
      Vector3 relative = velocity + angularVelocity.Cross(arm);
      Vector3 otherArm;
      if (!other.fixed) {
        otherArm = entry.point - other.position;
        relative = relative - (other.velocity + other.angularVelocity.Cross(otherArm));
      }
      const float approach = relative.Dot(normal);
      if (approach >= 0.0f) continue;

      const float share = Abs(entry.depth / depthSum);
      const float bounce = restitution * other.restitution;

      float effectiveMass = inverseMass + AngularTerm(*this, arm, normal);
      if (!other.fixed) effectiveMass += other.inverseMass + AngularTerm(other, otherArm, normal);
      // A body without positive mass (a ball of zero or negative size or density) has no sound
      // response: its contacts give no impulse rather than an infinite or reversed one.
      if (!(effectiveMass > 0.0f)) continue;

      float normalImpulse = share * share * approach * (Abs(entry.depth) + 1.0f) / effectiveMass;
      const Vector3 impulse = normal * (-(1.0f + bounce) * normalImpulse);
      entry.normalImpulse = impulse;
      ApplyImpulse(impulse, entry.point);
      if (Abs(normalImpulse) > root->largestImpulse) root->largestImpulse = Abs(normalImpulse);

      if (IsWheel(*this) && entry.spinDamping > 0.0f)
        ApplyTorque((-angularMomentum * entry.spinDamping).Divide(dt));

      float friction1;
      float friction2Factor;
      if (other.shape == CollisionShape::kLand) {
        friction1 = friction * entry.surfaceFriction;
        friction2Factor = friction2 * entry.surfaceFriction2;
      } else {
        friction1 = friction * other.friction;
        friction2Factor = friction2 * other.friction2;
      }
      const float slide = kFrictionFactor * friction2Factor;

      const Vector3 tangent = relative.RemoveAxisComponent(normal).NormalizeSafe();
      const float stopImpulse = -tangent.Dot(relative) / effectiveMass;
      normalImpulse = -normalImpulse;
      const Vector3 spin = normal.MulComponents(angularMomentum);

      if (Abs(normalImpulse) * friction1 > spin.Length() + Abs(stopImpulse)) {
        const Vector3 stop = tangent * stopImpulse;
        RecordFriction(entry, k == 0, stop * slide);
        ApplyImpulse(stop, entry.point);
      } else {
        const float measure = Abs(stopImpulse - kDustMeasure * slide * normalImpulse);
        ShedDust(*this, entry, measure, normalImpulse, tangent);
        const Vector3 sliding = tangent * (-kFrictionFactor * slide * normalImpulse);
        RecordFriction(entry, k == 0, sliding * slide);
        ApplyImpulse(sliding, entry.point);
        const Vector3 tangentArm = arm.RemoveAxisComponent(normal);
        angularMomentum -= tangentArm.Cross(normal * (slide * normalImpulse));
      }
    }
  }

  // Half the deepest penetration per sub-step, the whole of it for a ball.
  float push = deepest;
  if (root->shape != CollisionShape::kSphere) push = push * 0.5f;
  pushOut = pushOut - deepestNormal * push;
}
