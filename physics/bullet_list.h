// BulletList: a fixed ring of the shots of ARM chips. A bullet flies straight at constant speed (no
// gravity, no drag) until it hits, bursts where its range runs out, flies its 1200 m, or is overwritten
// by a newer shot. Hits and bursts are resolved by the world step before the bullets move.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/vector3.h"

struct Chip;

// Distance a bullet may fly, metres; its life when fired.
inline constexpr float kBulletLife = 1200.0f;

struct Bullet {
  Vector3 position;
  Vector3 velocity;     // metres per frame
  float power = 0.0f;   // strength of the shot: force of the hit and size of its smoke
  float size = 0.0f;    // drawing size of the tracer
  float life = -1.0f;   // distance left to fly; alive while above 0
  Vector3 burstPoint;   // where the bullet bursts when its range runs out
  float range = 0.0f;   // distance left before it bursts; it bursts once this is below 0
  Chip* owner = nullptr;  // the chip that fired it, never hit by its own bullet; null once it is gone
};

static_assert(std::is_trivially_copyable_v<Bullet>);

class BulletList {
 public:
  // Every record dead, next 0.
  explicit BulletList(std::int32_t capacity);

  // Writes the slot at `next` with life kBulletLife and advances it.
  void Add(Chip* owner, const Vector3& position, const Vector3& velocity, float power, float size,
           float range, const Vector3& burstPoint);

  // Advances every bullet by one frame, in slot order: a bullet whose range is below 0 dies (its
  // burst was drawn by the world step just before); a live one moves and loses the distance flown
  // from its life and its range.
  void Update();

  // Every record dead and next 0.
  void Empty();

  // Forgets every owner. World::FreeChips calls it, so that no bullet keeps a pointer to a freed
  // chip, which a chip made later at the same address would inherit (it could then never be hit).
  void ForgetOwners();

  std::vector<Bullet> records;
  std::int32_t next = 0;
  std::int32_t capacity = 0;
};
