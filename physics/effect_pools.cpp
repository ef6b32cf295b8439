// The four effect pools.
#include "physics/effect_pools.h"

ParticleList& g_Dust = *new ParticleList(kDustCapacity);
ParticleList& g_Splash = *new ParticleList(kSplashCapacity);
ParticleList& g_Smoke = *new ParticleList(kSmokeCapacity);
BulletList& g_Bullets = *new BulletList(kBulletCapacity);

void EmptyEffectPools() {
  g_Dust.Empty();
  g_Splash.Empty();
  g_Smoke.Empty();
  g_Bullets.Empty();
}
