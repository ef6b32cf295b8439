/*
 * Tests of FormatLogFloat and TextScanner. FormatLogFloat writes a float right-aligned to a width
 * of at least 50, and TextScanner::Float reads it back to the very same bits, across zeros,
 * subnormals, extremes and infinities. TextScanner's conversions skip leading blanks and advance
 * Position only on success. The tests check numbers, literals, words, bounded reads up to a
 * character, whole lines and out-of-range values.
 */
#include "model/text_scanner.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

TEST(TextScannerTest, LogFloatsReadBackToTheSameBits) {
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f / 3.0f,
                          0.1f,
                          -123456.789f,
                          1e-23f,
                          1e-35f,
                          -7.5e-39f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (const float value : values) {
    SCOPED_TRACE(value);
    const std::string text = FormatLogFloat(value);
    EXPECT_GE(text.size(), 50u);
    // Starting from a non-zero value means a read that never writes `back` cannot pass as 0.0.
    float back = 12345.0f;
    TextScanner scan(text);
    ASSERT_TRUE(scan.Float(back));
    // Comparing bits tells -0.0 apart from 0.0, which a float comparison treats as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value));
    EXPECT_TRUE(scan.AtEnd());
  }
  // Values that 30 decimals hold keep the fixed form.
  EXPECT_EQ(FormatLogFloat(0.5f), std::string(18, ' ') + "0.500000000000000000000000000000");
  EXPECT_EQ(FormatLogFloat(1e-35f), std::string(45, ' ') + "1e-35");
}

TEST(TextScannerTest, ConversionsFollowFormattedInput) {
  TextScanner scan("  -1.5e2,+7 x 12 99999999999 \"ab\"cd\" rest of line\r\nnext");
  float f = 0.0f;
  int i = 0;
  EXPECT_TRUE(scan.Float(f));
  EXPECT_EQ(f, -150.0f);
  EXPECT_FALSE(scan.Literal(';'));
  EXPECT_TRUE(scan.Literal(','));
  EXPECT_TRUE(scan.Int(i));
  EXPECT_EQ(i, 7);
  // A conversion that finds no number changes neither the field nor the position.
  f = 3.0f;
  const std::size_t at = scan.Position();
  EXPECT_FALSE(scan.Float(f));
  EXPECT_FALSE(scan.Int(i));
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(scan.Position(), at);
  std::string word;
  EXPECT_TRUE(scan.Word(word, 8));
  EXPECT_EQ(word, "x");
  EXPECT_TRUE(scan.Int(i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(scan.Int(i));
  // 99999999999 does not fit in an int, and the read gives INT_MAX.
  EXPECT_EQ(i, std::numeric_limits<int>::max());
  EXPECT_TRUE(scan.SkipPast('"'));
  EXPECT_TRUE(scan.ReadUntil('"', word, 1));
  EXPECT_EQ(word, "a");  // cut to its bound, the rest skipped
  scan.ReadLine(word, 100);
  EXPECT_EQ(word, "cd\" rest of line");
  // No quote is left in the text, so SkipPast fails and leaves the scanner at the end.
  EXPECT_FALSE(scan.SkipPast('"'));
  EXPECT_TRUE(scan.AtEnd());
  EXPECT_FALSE(scan.Word(word, 8));
  EXPECT_FALSE(scan.Int(i));

  // Overflow reads as plus or minus infinity, underflow reads as 0, and "nan" yields a NaN, which
  // is unequal to itself.
  TextScanner huge("1e99 -1e99 1e-99 nan");
  ASSERT_TRUE(huge.Float(f));
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
  ASSERT_TRUE(huge.Float(f));
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  ASSERT_TRUE(huge.Float(f));
  EXPECT_EQ(f, 0.0f);
  ASSERT_TRUE(huge.Float(f));
  EXPECT_TRUE(f != f);
}

}  // namespace
