// The four pools of the world's short-lived things, kept for the program's whole run: contact dust,
// water splashes, smoke (bullet hits and bursts, jets and arms) and the bullets of ARM chips. The world
// step moves them once a frame; the drawing reads them.
#pragma once

#include <cstdint>

#include "physics/bullet_list.h"
#include "physics/particle_list.h"

inline constexpr std::int32_t kDustCapacity = 300;
inline constexpr std::int32_t kSplashCapacity = 300;
inline constexpr std::int32_t kSmokeCapacity = 2000;
inline constexpr std::int32_t kBulletCapacity = 500;

// Made before main and never destroyed, so that the world's own clean-up at exit (which forgets the
// bullets' owners) never meets a destroyed pool, whatever order the globals are torn down in.
extern ParticleList& g_Dust;
extern ParticleList& g_Splash;
extern ParticleList& g_Smoke;
extern BulletList& g_Bullets;

// Empties all four pools (scene start and model placement).
void EmptyEffectPools();
