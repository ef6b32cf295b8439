/*
 * Checks the random generator against a fixed sequence from known seeds, that reseeding repeats
 * it, that results stay in range, that draws are counted, and that RandFill draws the same values
 * as Rand. FloatToInt is checked to truncate toward zero, map NaN to 0 and saturate at the target
 * type's limits.
 */
#include "base/float_to_int.h"
#include "base/random.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Random, MatchesTheClassicSequenceFromSeedZero) {
  SeedRandom(0);
  // state 0 -> 2531011 -> 505908858 -> ... ; the results are the high 15 bits.
  const int expected[] = {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285};
  // For example, the state 2531011 gives 2531011 >> 16 = 38, the first result.
  for (int value : expected) EXPECT_EQ(Rand(), value);
}

TEST(Random, SeedOneAndReseedRepeat) {
  SeedRandom(1);
  EXPECT_EQ(Rand(), 41);
  EXPECT_EQ(Rand(), 18467);
  // Seeding again with the same value restarts the sequence.
  SeedRandom(1);
  EXPECT_EQ(Rand(), 41);
}

TEST(Random, StaysInRangeAndCountsDraws) {
  SeedRandom(12345);
  // The draw count is cumulative across the program, so only the difference is checked.
  const auto before = RandomDrawCount();
  for (int i = 0; i < 10000; ++i) {
    const int r = Rand();
    ASSERT_GE(r, 0);
    // kRandMax is an inclusive upper bound.
    ASSERT_LE(r, kRandMax);
  }
  EXPECT_EQ(RandomDrawCount() - before, 10000u);
}

TEST(Random, FillDrawsWhatRandWouldInOrder) {
  SeedRandom(0);
  std::uint16_t filled[8] = {};
  const auto before = RandomDrawCount();
  // RandFill writes only the first five entries; the sixth stays 0. Each value it writes counts as
  // one draw.
  RandFill(filled, 5);
  EXPECT_EQ(RandomDrawCount() - before, 5u);
  const int expected[] = {38, 7719, 21238, 2437, 8855};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(filled[k], expected[k]);
  EXPECT_EQ(filled[5], 0);
  EXPECT_EQ(Rand(), 11797);  // the generator goes on after the filled draws
}

TEST(FloatToInt, IsDefinedForEveryInput) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in;
    int out;
  } cases[] = {
      {0.0f, 0},           {1.9f, 1},
      {-1.9f, -1},         {std::numeric_limits<float>::quiet_NaN(), 0},
      {inf, std::numeric_limits<int>::max()},
      {-inf, std::numeric_limits<int>::min()},
      {3e9f, std::numeric_limits<int>::max()},
      {-3e9f, std::numeric_limits<int>::min()},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FloatToInt(c.in), c.out);
  }
  // The template argument sets the range: 300 clamps to 255 and −5 to 0 for unsigned char. The
  // input here is a double.
  EXPECT_EQ((FloatToInt<unsigned char>(300.0)), 255);
  EXPECT_EQ((FloatToInt<unsigned char>(-5.0)), 0);
  EXPECT_EQ((FloatToInt<short>(-40000.5)), -32768);
}
