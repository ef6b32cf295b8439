// Contact resolution: one body's contact list of the sub-step turned into impulses on that body. A
// normal impulse with restitution weighted by each contact's share of the total penetration; a friction
// impulse that stops the sliding or, when the normal impulse cannot hold it, opposes it; the spin
// damping of wheels by the surface; dust where a fast body slides hard; and the push-out vector. Each
// body resolves only its own list: a contact between two bodies is mirrored in both lists.
#include "physics/avx2_clones.h"
#include "physics/chip.h"
#include "physics/effect_outlet.h"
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
void ShedDust(ParticleList& dust, const Chip& chip, const ContactEntry& entry, float measure, float normal,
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
  dust.Emit(entry.point, velocity, Vector3(), kDustGrowth, life, kDustDecay, 1.0f, 1.0f, 1.0f);
}

// What a contact's impulses are made from. Nothing here depends on the momenta that the resolution
// changes (velocities and the pose change only with the integration), so the terms come out the same
// whenever they are taken during the sub-step's resolution.
struct ContactTerms {
  Vector3 arm;
  Vector3 relative;
  float effectiveMass;
  float normalImpulse;  // the normal impulse's measure before restitution (negative while approaching)
  float friction1;
  float slide;          // the sliding friction factor
  Vector3 tangent;
  float stopImpulse;
};

// The terms of entry, or false for a contact that gives no impulse (not penetrating, separating, or
// against a body without positive mass).
[[gnu::always_inline]] inline bool TermsOf(const Chip& chip, const ContactEntry& entry, float depthSum, ContactTerms& t) {
  if (!(entry.depth < 0.0f)) return false;
  const Chip& other = *entry.other;
  const Vector3 normal = entry.normal;

  t.arm = entry.point - chip.position;
  t.relative = chip.velocity + chip.angularVelocity.Cross(t.arm);
  Vector3 otherArm;
  if (!other.fixed) {
    otherArm = entry.point - other.position;
    t.relative = t.relative - (other.velocity + other.angularVelocity.Cross(otherArm));
  }
  const float approach = t.relative.Dot(normal);
  if (approach >= 0.0f) return false;

  const float share = Abs(entry.depth / depthSum);
  t.effectiveMass = chip.inverseMass + AngularTerm(chip, t.arm, normal);
  if (!other.fixed) t.effectiveMass += other.inverseMass + AngularTerm(other, otherArm, normal);
  // A body without positive mass (a ball of zero or negative size or density) has no sound
  // response: its contacts give no impulse rather than an infinite or reversed one.
  if (!(t.effectiveMass > 0.0f)) return false;

  t.normalImpulse = share * share * approach * (Abs(entry.depth) + 1.0f) / t.effectiveMass;

  float friction2Factor;
  if (other.shape == CollisionShape::kLand) {
    t.friction1 = chip.friction * entry.surfaceFriction;
    friction2Factor = chip.friction2 * entry.surfaceFriction2;
  } else {
    t.friction1 = chip.friction * other.friction;
    friction2Factor = chip.friction2 * other.friction2;
  }
  t.slide = kFrictionFactor * friction2Factor;
  t.tangent = t.relative.RemoveAxisComponent(normal).NormalizeSafe();
  t.stopImpulse = -t.tangent.Dot(t.relative) / t.effectiveMass;
  return true;
}

// The dust measure of a sliding contact.
float DustMeasure(const ContactTerms& t) { return Abs(t.stopImpulse - kDustMeasure * t.slide * -t.normalImpulse); }

float DepthSum(const Chip& chip, int count) {
  float depthSum = 0.0f;
  for (int k = 0; k < count; ++k) depthSum += chip.contacts[k].depth;
  return depthSum;
}

}  // namespace

void Chip::ResolveContacts() {
  EmitEffects effects(world->pools);
  float largest = root->largestImpulse;
  ResolveContacts(largest, effects);
  root->largestImpulse = largest;
}

void EmitEffects::Dust(const Chip& chip, int contact, const SlidingDust& dust) {
  ShedDust(pools_.dust, chip, chip.contacts[contact], dust.measure, dust.normalImpulse, dust.tangent);
}

VANTOR_AVX2_CLONES void Chip::ResolveContacts(float& largest, EffectOutlet& effects) {
  if (IsCowl()) return;
  if (fixed) {
    worldMatrix = rotation.Translate(position);
    return;
  }
  if (contactCount <= 0) return;
  const int count = contactCount < kMaxContacts ? contactCount : kMaxContacts;

  float deepest = 0.0f;
  Vector3 deepestNormal;
  const float depthSum = DepthSum(*this, count);
  for (int k = 0; k < count; ++k) {
    if (contacts[k].depth < deepest) {
      deepest = contacts[k].depth;
      deepestNormal = contacts[k].normal;
    }
  }

  if (depthSum != 0.0f) {
    const float dt = world->dt;
    for (int k = 0; k < count; ++k) {
      ContactEntry& entry = contacts[k];
      ContactTerms t;
      if (!TermsOf(*this, entry, depthSum, t)) continue;
      const Vector3 normal = entry.normal;
      const float bounce = restitution * entry.other->restitution;

      const Vector3 impulse = normal * (-(1.0f + bounce) * t.normalImpulse);
      entry.normalImpulse = impulse;
      ApplyImpulse(impulse, entry.point);
      if (Abs(t.normalImpulse) > largest) largest = Abs(t.normalImpulse);

      if (IsWheel(*this) && entry.spinDamping > 0.0f)
        ApplyTorque((-angularMomentum * entry.spinDamping).Divide(dt));

      const float normalImpulse = -t.normalImpulse;
      const Vector3 spin = normal.MulComponents(angularMomentum);

      if (Abs(normalImpulse) * t.friction1 > spin.Length() + Abs(t.stopImpulse)) {
        const Vector3 stop = t.tangent * t.stopImpulse;
        RecordFriction(entry, k == 0, stop * t.slide);
        ApplyImpulse(stop, entry.point);
      } else {
        effects.Dust(*this, k, {DustMeasure(t), normalImpulse, t.tangent});
        const Vector3 sliding = t.tangent * (-kFrictionFactor * t.slide * normalImpulse);
        RecordFriction(entry, k == 0, sliding * t.slide);
        ApplyImpulse(sliding, entry.point);
        const Vector3 tangentArm = t.arm.RemoveAxisComponent(normal);
        angularMomentum -= tangentArm.Cross(normal * (t.slide * normalImpulse));
      }
    }
  }

  // Half the deepest penetration per sub-step, the whole of it for a ball.
  float push = deepest;
  if (root->shape != CollisionShape::kSphere) push = push * 0.5f;
  pushOut = pushOut - deepestNormal * push;
}

void RedoSlidingDust(const Chip& chip, std::uint64_t contacts, EffectOutlet& out) {
  const int count = chip.contactCount < Chip::kMaxContacts ? chip.contactCount : Chip::kMaxContacts;
  const float depthSum = DepthSum(chip, count);
  for (int k = 0; k < count; ++k) {
    if ((contacts >> k & 1u) == 0) continue;
    ContactTerms t;
    if (TermsOf(chip, chip.contacts[k], depthSum, t))
      out.Dust(chip, k, {DustMeasure(t), -t.normalImpulse, t.tangent});
  }
}
