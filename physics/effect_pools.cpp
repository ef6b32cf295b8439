// The four effect pools.
#include "physics/effect_pools.h"

void EffectPools::Empty() {
  dust.Empty();
  splash.Empty();
  smoke.Empty();
  bullets.Empty();
}
