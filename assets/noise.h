// Deterministic value noise for the generated land and textures. It hashes lattice coordinates
// (no random generator state), so every build makes the same files.
#pragma once

namespace assets {

// A value in [0, 1) for the lattice point.
float LatticeValue(int x, int y, int seed);

// Smooth noise in [0, 1) with lattice spacing 1. With period > 0 the noise repeats every period
// units on both axes, so textures tile without seams.
float ValueNoise(float x, float y, int seed, int period = 0);

// Sum of octaves (each twice the frequency and half the amplitude), scaled back to [0, 1).
float FractalNoise(float x, float y, int octaves, int seed, int period = 0);

float Smoothstep(float edge0, float edge1, float x);

}  // namespace assets
