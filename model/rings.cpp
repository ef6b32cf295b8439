#include "model/rings.h"

std::array<Ring, kMaxRings> g_Rings{};

void InitRings() { g_Rings = {}; }

void ResetRings() {
  for (Ring& ring : g_Rings)
    ring = Ring{0, {0.0f, 0.3f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 10.0f};
}
