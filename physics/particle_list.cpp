// The particle ring and its per-frame motion.
#include "physics/particle_list.h"

#include "base/check.h"
#include "base/random.h"
#include "physics/water.h"

namespace {

// Velocity kept from one frame to the next (the rest is air drag).
constexpr float kVelocityKept = 0.98f;
// A particle meeting the water from above comes back up at this share of its speed.
constexpr float kWaterBounce = -0.1f;

}  // namespace

ParticleList::ParticleList(std::int32_t capacity_) : capacity(capacity_) {
  VANTOR_CHECK(capacity > 0);
  records.resize(static_cast<std::size_t>(capacity));
}

void ParticleList::Emit(const Vector3& position, const Vector3& velocity, const Vector3& acceleration,
                        float growth, float life, float decay, float r, float g, float b) {
  Particle& p = records[static_cast<std::size_t>(next)];
  p.position = position;
  p.velocity = velocity;
  p.acceleration = acceleration;
  p.growth = growth;
  p.life = life;
  p.decay = decay;
  p.color[0] = r;
  p.color[1] = g;
  p.color[2] = b;
  const int draw = Rand() % 100;
  p.size = 0.4f + growth * (0.04f * static_cast<float>(draw) - 2.0f);
  if (++next >= capacity) next = 0;
}

void ParticleList::Update() {
  for (Particle& p : records) {
    if (!(p.life > 0.0f)) continue;
    if (p.position.y > g_WaterLevel && p.position.y + p.velocity.y < g_WaterLevel) {
      const int drawX = Rand() % 100;
      p.velocity.x += (0.01f * static_cast<float>(drawX) - 0.5f) * p.velocity.y;
      const int drawZ = Rand() % 100;
      p.velocity.z += (0.01f * static_cast<float>(drawZ) - 0.5f) * p.velocity.y;
      p.velocity.y = kWaterBounce * p.velocity.y;
    }
    p.position += p.velocity;
    p.velocity = p.velocity * kVelocityKept + p.acceleration;
    p.size += p.growth;
    p.life -= p.decay;
  }
}

void ParticleList::Empty() {
  for (Particle& p : records) p.life = -1.0f;
  next = 0;
}
