// The four effect pools.
#include "physics/effect_pools.h"

ParticleList g_Dust(kDustCapacity);
ParticleList g_Splash(kSplashCapacity);
ParticleList g_Smoke(kSmokeCapacity);
BulletList g_Bullets(kBulletCapacity);

void EmptyEffectPools() {
  g_Dust.Empty();
  g_Splash.Empty();
  g_Smoke.Empty();
  g_Bullets.Empty();
}
