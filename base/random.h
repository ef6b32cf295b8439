// The program's one random generator: the classic 15-bit linear congruential generator
// (state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF). Physics, drawing and the
// scripts all draw from it, so a replay repeats a run only when the order of draws is the same.
// glibc's rand() is a different generator and is never called.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kRandMax = 32767;

// Sets the generator's state, as srand does. The program seeds with 0 at start and on every reset.
void SeedRandom(std::uint32_t seed);

// Draws the next value in 0..kRandMax.
int Rand();

// count draws into out, as count calls of Rand would make them.
void RandFill(std::uint16_t* out, std::size_t count);

// The raw state, so that determinism tests can compare two runs.
std::uint32_t RandomState();

// How many values have been drawn since the program started; tests count draws with it.
std::uint64_t RandomDrawCount();
