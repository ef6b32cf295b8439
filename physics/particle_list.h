// ParticleList: a fixed ring of short-lived particles (smoke, dust, water spray). Adding to a full ring
// overwrites the oldest slot, alive or not: there is no search for a free slot and no failure.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/vector3.h"

struct Particle {
  Vector3 position;
  Vector3 velocity;      // metres per frame
  Vector3 acceleration;  // added to the velocity each frame
  float size = 0.0f;     // drawing size; grows by `growth` each frame
  float growth = 0.0f;
  float life = -1.0f;  // alive while above 0; the drawing also takes it as opacity
  float decay = 0.0f;  // subtracted from life each frame
  float color[3] = {0.0f, 0.0f, 0.0f};
};

static_assert(std::is_trivially_copyable_v<Particle> && sizeof(Particle) == 16 * sizeof(float));

class ParticleList {
 public:
  // Every record dead, next 0.
  explicit ParticleList(std::int32_t capacity);

  // Writes the slot at `next` and advances it. The starting size is drawn here:
  // 0.4 + growth * (0.04 * (Rand() % 100) - 2), one draw after whatever the caller drew for the
  // arguments.
  void Emit(const Vector3& position, const Vector3& velocity, const Vector3& acceleration, float growth,
            float life, float decay, float r, float g, float b);

  // Advances every live particle by one frame, in slot order. A particle that would pass down through
  // the water surface bounces up at a tenth of its speed, scattered sideways by two draws (x first).
  void Update();

  // Every record dead and next 0 (when models are placed or reset).
  void Empty();

  std::vector<Particle> records;
  std::int32_t next = 0;
  std::int32_t capacity = 0;
};
