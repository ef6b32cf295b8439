// The forces of the medium around a body: splashes at the water surface; buoyancy, water drag and
// spin damping under water; face drag, lift near the water, slow-motion drag and spin damping in the
// air, thinned with altitude. All of it is gathered into one impulse at the body's centre.
#include "physics/avx2_clones.h"
#include "physics/chip.h"
#include "physics/effect_outlet.h"
#include "physics/effect_pools.h"
#include "base/float_to_int.h"
#include "base/random.h"
#include "base/scalar_math.h"
#include "physics/water.h"
#include "physics/world.h"

namespace {

constexpr float kAirDensity = 1.225f;
constexpr float kWaterDensityFactor = 1100.0f;  // buoyancy per m³ and unit of gravity
constexpr float kWaterFaceDrag = 900.0f;         // water face drag over air face drag, 30 × 30
constexpr float kAirFaceDrag = 30.0f;
constexpr float kLiftFactor = 1837.5f;
constexpr float kSplashBand = 0.3f;             // metres either side of the surface
constexpr float kDeepPullDepth = 100.0f;        // metres below the surface
constexpr float kThinAirHeight = 300.0f;        // metres; the air thins above this
constexpr float kThinningPerMetre = 0.0001f;
constexpr float kWaterSpinDamping = 0.01f;      // share of the spin lost per sub-step under water

// Shape values that a balloon replaces for the air and water forces.
struct Medium {
  bool sphere;
  float drag;
  float sizeX;
  float sizeZ;
  float volume;
};

Medium MediumOf(const Chip& chip) {
  // A JET chip with OPTION exactly 1 or 2 is a balloon: a sphere whose size follows its power.
  if (chip.type == ChipType::kJet && (chip.option == 1.0f || chip.option == 2.0f)) {
    float r = 0.2f * Pow(Abs(chip.power * static_cast<float>(g_Substeps) / 6.0f), 1.0f / 3.0f);
    if (r < 0.5f) r = 0.5f;
    const float half = 0.15f * r;
    return {true, 0.1f, 0.3f * r, 0.3f * r, 1.3333334f * kPi * half * half * half};
  }
  return {chip.shape == CollisionShape::kSphere, chip.drag, chip.size.x, chip.size.z, chip.volume};
}

// The cosine between a face direction and a motion; a body without that motion has none, so it meets
// no face drag and no lift (rather than the far value of a normalised zero vector).
float FacingCosine(const Vector3& face, const Vector3& motion) {
  if (motion.x == 0.0f && motion.y == 0.0f && motion.z == 0.0f) return 0.0f;
  return face.Dot(motion.Normalize());
}

// A splash at p, more likely the faster the body moves (speed s): one draw, and a second and the
// splash itself when it comes.
void MakeSplash(ParticleList& splash, const Vector3& p, const Vector3& v, float s) {
  const int chance = Rand() % 200 + 2;
  if (chance < FloatToInt<int>(s)) {
    const int draw = Rand() % 100;
    float life = 0.0002f * static_cast<float>(draw) + 1.0f - 0.01f;
    if (life < 0.0f) life = 0.0f;
    if (life > 2.0f) life = 2.0f;
    const Vector3 spray(0.01f * v.x, Abs(v.y) * 0.016666668f + 0.02f, 0.01f * v.z);
    splash.Emit(p, spray, Vector3(0.0f, -0.005f, 0.0f), 0.08f, life, 0.04f, 1.0f, 1.0f, 1.0f);
  }
}

}  // namespace

void Chip::ApplyAirAndWater() {
  EmitEffects effects(world->pools);
  ApplyAirAndWater(effects);
}

void EmitEffects::Splash(const Chip& chip) {
  const Vector3 v = chip.velocity;
  MakeSplash(pools_.splash, chip.position, v, v.Length());
}

VANTOR_AVX2_CLONES void Chip::ApplyAirAndWater(EffectOutlet& effects) {
  Vector3 e;
  externalImpulse = e;
  if (world->regulation.air == 0 || IsCowl()) return;

  const Medium medium = MediumOf(*this);
  const Vector3 p = position;
  const Vector3 v = velocity;
  const float s = v.Length();
  const Vector3 rel = v - world->wind;
  const float rs = rel.Length();
  const float d = medium.drag;
  const float sx = medium.sizeX;
  const float sz = medium.sizeZ;
  const float dt = world->dt;
  const Vector3 g = world->gravity;
  constexpr float w = g_WaterLevel;

  Vector3 y1;
  Vector3 y2;
  float c1 = 0.0f;
  float c2 = 0.0f;
  if (medium.sphere) {
    y1 = v.NormalizeSafe();
    y2 = rel.NormalizeSafe();
    // A sphere without size has no face to meet the medium with.
    if (sx > 0.0f) c1 = c2 = (s * 0.027777778f + 5.0f) / sx * 0.033333335f;
  } else {
    const Vector3 y = Vector3(0.0f, 1.0f, 0.0f).TransformCoord(rotation);
    y1 = y.Dot(v) < 0.0f ? -y : y;
    y2 = y.Dot(rel) < 0.0f ? -y : y;
    c1 = FacingCosine(y1, v);
    c2 = FacingCosine(y2, rel);
  }

  // Splashes while the centre is near the surface, more often the faster the body moves.
  if (p.y >= w - kSplashBand && p.y <= w + kSplashBand) effects.Splash(*this);

  if (p.y <= w) {
    // Far below the surface a tree is pulled toward its centre of mass, harder the deeper it is.
    if (p.y <= w - kDeepPullDepth && root != nullptr && root->treeChipCount > 2) {
      e += (p - root->centreOfMass) * (p.y - w + kDeepPullDepth) * mass * 0.01f;
    }
    e += g * (-kWaterDensityFactor * medium.volume) * dt;
    e += v.Normalize() * (-kAirDensity * s * s) * dt;
    e += -y1 * d * s * s * c1 * sx * sz * kAirDensity * 0.5f * kWaterFaceDrag * dt;
    angularMomentum = angularMomentum - angularMomentum * kWaterSpinDamping;
  } else {
    const float h = p.y - w;
    float a = 1.0f;
    if (p.y > kThinAirHeight) {
      a = 1.0f - (p.y - kThinAirHeight) * kThinningPerMetre;
      if (a < 0.0f) a = 0.0f;
    }
    const float thin = a * a;
    // A face falling flat onto the water from close above is held up by the air it squeezes out.
    if (v.y < 0.0f && h <= 1.0f) {
      e.y += kLiftFactor * Abs(y2.y) * (1.0f - h * h) * dt * thin * v.y * v.y * c2 * sx * sz * d;
    }
    const float c2Drag = c2 > 0.0f ? Pow(c2, 1.5f) : c2;
    e += -y2 * d * rs * rs * c2Drag * sx * sz * kAirDensity * 0.5f * kAirFaceDrag * dt * thin;
    if (s < 1.0f) e += rel * (-2.0f * d * thin * mass * dt);
    angularMomentum = angularMomentum - angularMomentum * (0.5f * d * dt * thin);
  }

  externalImpulse = e;
  ApplyImpulse(e, p);
}
