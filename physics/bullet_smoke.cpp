// Smoke puffs of bullet hits and bursts.
#include "physics/bullet_smoke.h"

#include "base/random.h"
#include "base/scalar_math.h"

namespace {

// Hit and burst puffs fade alike; burst puffs grow twice as fast.
constexpr float kPuffDecay = 0.04f;
constexpr float kHitGrowth = 0.04f;
constexpr float kBurstGrowth = 0.08f;

// (base + 0.01 * (Rand() % 50)) * life * factor, multiplied from the left; one draw.
float DrawnGrowth(float base, float life, float factor) {
  // One Rand per call; its 0 to 49 adds 0.00 to 0.49 to the base.
  const int draw = Rand() % 50;
  return (base + 0.01f * static_cast<float>(draw)) * life * factor;
}

}  // namespace

void EmitHitPuffs(ParticleList& smoke, const Vector3& hit, float power, float r, float g, float b) {
  // Power 15000 gives life 1, so this first growth lies between 0.02 and 0.0396.
  const float life = Pow(power * 6.666667e-5f, 1.0f / 3.0f);  // the cube root of power / 15000
  const Vector3 still;
  // Separate statements keep the draws in order: this growth, then the first puff's, before the
  // second growth.
  const float first = DrawnGrowth(0.5f, life, kHitGrowth);
  smoke.Emit(hit, still, still, first, life, kPuffDecay, r, g, b);
  const float second = DrawnGrowth(0.75f, life, kHitGrowth);
  smoke.Emit(hit, still, still, second, life, kPuffDecay, r, g, b);
}

void EmitBurstPuffs(ParticleList& smoke, const Bullet& bullet) {
  // Power 5000 gives life 1: a first growth of exactly 0.08, taken without a draw.
  const float life = Pow(bullet.power * 0.0002f, 0.2f);
  const Vector3 still;
  smoke.Emit(bullet.burstPoint, still, still, life * kBurstGrowth, life, kPuffDecay, 0.5f, 0.48f, 0.4f);
  const float second = DrawnGrowth(0.5f, life, kBurstGrowth);
  smoke.Emit(bullet.burstPoint, still, still, second, life, kPuffDecay, 0.5f, 0.48f, 0.4f);
  const float third = DrawnGrowth(0.75f, life, kBurstGrowth);
  smoke.Emit(bullet.burstPoint, still, still, third, life, kPuffDecay, 0.5f, 0.48f, 0.4f);
}
