/*
 * Holds the global ring table and the two ways of resetting it.
 */
#include "model/rings.h"

std::array<Ring, kMaxRings> g_Rings{};

void InitRings() { g_Rings = {}; }

void ResetRings(std::array<Ring, kMaxRings>& rings) {
  for (Ring& ring : rings)
    ring = Ring{0, {0.0f, 0.3f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 10.0f};
}
