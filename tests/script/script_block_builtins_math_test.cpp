#include "script/block/script_block_builtins_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/model_chips.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(ScriptBlockMathTest, RoundingAndSigns) {
  const struct {
    const char* name;
    double (*f)(double);
    double x;
    double expected;
  } cases[] = {
      {"_ROUND", ScriptRound, -2.5, -3},  {"_ROUND", ScriptRound, 2.49, 2},   {"_ROUND", ScriptRound, 2.5, 3},
      {"_ROUND", ScriptRound, kNaN, 0},   {"_INT", ScriptInt, -2.7, -2},      {"_INT", ScriptInt, 2.7, 2},
      {"_INT", ScriptInt, 1e300, 2147483647}, {"_INT", ScriptInt, -1e300, -2147483648.0},
      {"_INT", ScriptInt, kNaN, 0},       {"_FIX", ScriptFix, -2.7, -2},      {"_FIX", ScriptFix, 3.9, 3},
      {"_SGN", ScriptSgn, 0, 0},          {"_SGN", ScriptSgn, -0.0, 0},       {"_SGN", ScriptSgn, 5, 1},
      {"_SGN", ScriptSgn, -5, -1},        {"_SGN", ScriptSgn, kNaN, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f(c.x), c.expected) << c.name << " " << c.x;
}

TEST(ScriptBlockMathTest, LibraryFunctionsPassTheirEdgesThrough) {
  EXPECT_DOUBLE_EQ(ScriptAtan2(1, 0), ScriptPi() / 2);  // the first argument is the y part
  EXPECT_DOUBLE_EQ(ScriptLen3(2, 3, 6), 7);
  EXPECT_DOUBLE_EQ(ScriptLen2(3, 4), 5);
  EXPECT_DOUBLE_EQ(ScriptMod(7, 3), 1);
  EXPECT_DOUBLE_EQ(ScriptPow(2, 10), 1024);
  EXPECT_TRUE(std::isnan(ScriptSqrt(-1)));
  EXPECT_EQ(ScriptLog(0), -kInf);
  EXPECT_TRUE(std::isnan(ScriptMod(1, 0)));
  EXPECT_TRUE(std::isnan(ScriptAsin(2)));
}

TEST(ScriptBlockMathTest, VelocityOfAChipOutOfRangeIsZero) {
  // Without a model every index is out of range; a NaN and -0.5 are tested before truncation.
  for (double i : {0.0, -0.5, kNaN, 1e30}) EXPECT_EQ(ScriptVel(i), 0.0) << i;
}

}  // namespace
