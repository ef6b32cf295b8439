// The four pools of a world's short-lived things: contact dust, water splashes, smoke (bullet hits and
// bursts, jets and arms) and the bullets of ARM chips. The world step moves them once a frame; the
// drawing reads them.
#pragma once

#include <cstdint>

#include "physics/bullet_list.h"
#include "physics/particle_list.h"

inline constexpr std::int32_t kDustCapacity = 300;
inline constexpr std::int32_t kSplashCapacity = 300;
inline constexpr std::int32_t kSmokeCapacity = 2000;
inline constexpr std::int32_t kBulletCapacity = 500;

struct EffectPools {
  ParticleList dust{kDustCapacity};
  ParticleList splash{kSplashCapacity};
  ParticleList smoke{kSmokeCapacity};
  BulletList bullets{kBulletCapacity};

  // Empties all four (scene start, model placement, replay start).
  void Empty();
};

