// The four effect pools.
#include "physics/effect_pools.h"

#include "physics/world.h"

constinit ParticleList& g_Dust = g_World.pools.dust;
constinit ParticleList& g_Splash = g_World.pools.splash;
constinit ParticleList& g_Smoke = g_World.pools.smoke;
constinit BulletList& g_Bullets = g_World.pools.bullets;

void EffectPools::Empty() {
  dust.Empty();
  splash.Empty();
  smoke.Empty();
  bullets.Empty();
}

void EmptyEffectPools() { g_World.pools.Empty(); }
