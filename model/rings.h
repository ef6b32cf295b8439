// The scenario's rings: the scenario script sets and reads them, the frame drawing shows them, and a
// scene start puts them back to their start values.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kMaxRings = 100;

struct Ring {
  std::int32_t state;           // as the scenario sets it; 0 after a scene start
  std::array<float, 3> colour;  // red, green, blue
  std::array<float, 3> centre;  // x, y, z
  std::array<float, 3> angles;  // degrees about x, y, z
  float radius;
};

extern std::array<Ring, kMaxRings> g_Rings;

// Every ring all zero (program start).
void InitRings();

// Every ring of `rings` to its scene-start values: state 0, colour (0, 0.3, 1), centre and angles 0,
// radius 10.
void ResetRings(std::array<Ring, kMaxRings>& rings);
