// The locale-free number texts: the export's plain decimals, the stored form and the Val rule.
#include "editor/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vte {
namespace {

// Each case pairs a double with its exact export text. Negative zero and NaN both come out as "0",
// 0.1 + 0.2 comes out as "0.3", 1/3 stops after 15 threes, and 1e20 is written in full with no
// exponent.
TEST(NumberTextTest, ExportNumbersArePlainDecimals) {
  const struct {
    double in;
    const char* out;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {0.5, "0.5"},
               {-90, "-90"},
               {500, "500"},
               {0.1 + 0.2, "0.3"},
               {1.0 / 3, "0.333333333333333"},
               {1e20, "100000000000000000000"},
               {-1.5e-7, "-0.00000015"},
               {123456.789, "123456.789"},
               {1e300, "340282350000000000000000000000000000000"},
               {1e-50, "0"},
               {std::numeric_limits<double>::quiet_NaN(), "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FormatNumber(c.in), c.out);
  }
}

// The number is read after leading spaces, and a text with no number gives 0. "D" works as an
// exponent letter, a comma or "x" ends the number, "2e" keeps only the 2, and an exponent too
// large or too small gives 0.
TEST(NumberTextTest, ValReadsTheLongestLeadingNumber) {
  const struct {
    const char* in;
    double out;
  } cases[] = {{"12", 12},     {"  12abc", 12},  {"abc", 0},   {"", 0},        {"-3.5e2x", -350},
               {"1D2", 100},   {".5", 0.5},      {"+7", 7},    {"1,5", 1},     {"1e400", 0},
               {"-", 0},       {"5.", 5},        {"2e", 2},    {"1e-400", 0},  {"0x10", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ValNumber(c.in), c.out);
  }
}

TEST(NumberTextTest, StoredAndShownNumbersReadBack) {
  for (double v : {0.1, -2.5, 1e20, 1e-20, 123456789.123, 1.0 / 3}) {
    SCOPED_TRACE(v);
    // The stored text must read back to exactly the same double. The shown text only has to come
    // within a relative 1e-14.
    EXPECT_EQ(ValNumber(FormatStoredNumber(v)), v);
    EXPECT_NEAR(ValNumber(FormatShownNumber(v)), v, std::fabs(v) * 1e-14);
  }
  EXPECT_EQ(FormatShownNumber(0.5), "0.5");
  EXPECT_EQ(FormatShownNumber(30), "30");
}

}  // namespace
}  // namespace vte
