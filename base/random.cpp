// The shared linear congruential generator.
#include "base/random.h"

namespace {
std::uint32_t g_randomState = 0;
std::uint64_t g_randomDraws = 0;
}  // namespace

void SeedRandom(std::uint32_t seed) { g_randomState = seed; }

int Rand() {
  ++g_randomDraws;
  // The state wraps modulo 2^32 and the result is its top 15 bits, 0..32767; e.g. seed 0 gives
  // state 2531011 and result 38.
  g_randomState = g_randomState * 214013u + 2531011u;  // wraps modulo 2^32 by design
  return static_cast<int>((g_randomState >> 16) & 0x7FFFu);
}

void RandFill(std::uint16_t* out, std::size_t count) {
  // Works on a local copy stored back once, leaving the same state and draw count as count calls
  // of Rand.
  std::uint32_t state = g_randomState;
  for (std::size_t n = 0; n < count; ++n) {
    state = state * 214013u + 2531011u;
    out[n] = static_cast<std::uint16_t>((state >> 16) & 0x7FFFu);
  }
  g_randomState = state;
  g_randomDraws += count;
}

std::uint32_t RandomState() { return g_randomState; }

std::uint64_t RandomDrawCount() { return g_randomDraws; }
