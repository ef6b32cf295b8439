// The bullet ring and its per-frame flight.
#include "physics/bullet_list.h"

#include "base/check.h"

// Add writes records[next] without a bounds test, so the ring must hold at least one record.
BulletList::BulletList(std::int32_t capacity_) : capacity(capacity_) {
  VANTOR_CHECK(capacity > 0);
  records.resize(static_cast<std::size_t>(capacity));
}

void BulletList::Add(Chip* owner, const Vector3& position, const Vector3& velocity, float power,
                     float size, float range, const Vector3& burstPoint) {
  Bullet& b = records[static_cast<std::size_t>(next)];
  b.owner = owner;
  b.position = position;
  b.velocity = velocity;
  b.power = power;
  b.size = size;
  b.range = range;
  b.burstPoint = burstPoint;
  b.life = kBulletLife;
  // At capacity next wraps to 0: with 100 slots, the 101st shot overwrites the first, live or not.
  if (++next >= capacity) next = 0;
}

void BulletList::Update() {
  for (Bullet& b : records) {
    // Tested before the move, so the bullet dies in the frame after its range went negative.
    if (b.range < 0.0f) b.life = -1.0f;
    if (b.life > 0.0f) {
      b.position += b.velocity;
      const float distance = b.velocity.Length();
      b.life -= distance;
      b.range -= distance;
    }
  }
}

void BulletList::Empty() {
  for (Bullet& b : records) b.life = -1.0f;
  // Following shots then fill the ring from slot 0 again.
  next = 0;
}

void BulletList::ForgetOwners() {
  for (Bullet& b : records) b.owner = nullptr;
}
