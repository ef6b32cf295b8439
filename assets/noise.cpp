// Lattice hashing and interpolation for the value noise.
#include "assets/noise.h"

#include <cmath>
#include <cstdint>

#include "base/float_to_int.h"

namespace assets {

float LatticeValue(int x, int y, int seed) {
  // A 32-bit integer mix (xorshift-multiply rounds) of the three inputs.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                    static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // The top 24 bits over 2^24 give a float in [0, 1): the largest, 16777215, lands just below 1,
  // and 24 bits fit a float's mantissa exactly.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, int seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  int x0 = FloatToInt<int>(fx), y0 = FloatToInt<int>(fy);
  int x1 = x0 + 1, y1 = y0 + 1;
  if (period > 0) {
    // Wraps negatives as well: with period 4, -1 % 4 is -1, plus 4 gives 3, so x = -1 reads the
    // same lattice point as x = 3.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    x0 = wrap(x0);
    x1 = wrap(x1);
    y0 = wrap(y0);
    y1 = wrap(y1);
  }
  const float tx = x - fx, ty = y - fy;
  // The 3t^2 - 2t^3 fade has zero slope at both lattice points, so the bilinear blend shows no
  // creases along cell edges.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = LatticeValue(x0, y0, seed), b = LatticeValue(x1, y0, seed);
  const float c = LatticeValue(x0, y1, seed), d = LatticeValue(x1, y1, seed);
  const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return top + (bottom - top) * sy;
}

float FractalNoise(float x, float y, int octaves, int seed, int period) {
  float sum = 0, amplitude = 1, total = 0, frequency = 1;
  for (int i = 0; i < octaves; ++i) {
    // Each octave gets its own seed, and the period grows with the frequency so every octave
    // repeats over the same span: period 8 at frequency 4 wraps at 32 lattice units.
    sum += ValueNoise(x * frequency, y * frequency, seed + i * 101, period > 0 ? FloatToInt<int>(period * frequency) : 0) *
           amplitude;
    total += amplitude;
    amplitude *= 0.5f;
    frequency *= 2;
  }
  return sum / total;
}

float Smoothstep(float edge0, float edge1, float x) {
  float t = (x - edge0) / (edge1 - edge0);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

}  // namespace assets
