// The smoke of bullets: two puffs where a bullet hits a chip or an object, three where it bursts at the
// end of its range. The world step calls these while it resolves the bullets of a frame; the random
// draws are part of the step's fixed order.
#pragma once

#include "physics/bullet_list.h"
#include "physics/particle_list.h"

// Two puffs at a hit point H, with life P = (power / 15000)^(1/3), decay 0.04 and growths
// (0.5 + 0.01 * (Rand() % 50)) * P * 0.04 and then (0.75 + 0.01 * (Rand() % 50)) * P * 0.04.
// Four draws: the first growth, the first puff's size, the second growth, the second puff's size.
void EmitHitPuffs(ParticleList& smoke, const Vector3& hit, float power, float r, float g, float b);

// Three puffs at the bullet's burst point, with life B = (power * 0.0002)^0.2, decay 0.04, colour
// (0.5, 0.48, 0.4) and growths B * 0.08, (0.5 + 0.01 * (Rand() % 50)) * B * 0.08 and
// (0.75 + 0.01 * (Rand() % 50)) * B * 0.08. Five draws: the first puff's size, then growth and size of
// the second and of the third.
void EmitBurstPuffs(ParticleList& smoke, const Bullet& bullet);
