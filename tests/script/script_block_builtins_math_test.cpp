#include "script/block/script_block_builtins_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/model_chips.h"
#include "script/block/script_block_builtins.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Calls the SCRIPT block's own built-in of that name through its table, as the interpreter does.
double CallByName(const char* name, double a = 0, double b = 0, double c = 0) {
  const auto table = ScriptBuiltins();
  const int index = ScriptFindBuiltin(table, name);
  EXPECT_GE(index, 0) << name;
  return index < 0 ? -12345.0 : ScriptInvokeBuiltin(table[static_cast<std::size_t>(index)], nullptr, a, b, c);
}

// Each name reaches its own function: values that tell sine from cosine, floor from ceiling, the two
// logarithms apart and the two argument orders of _ATAN2, _POW and _MOD.
TEST(ScriptBlockMathTest, OwnFunctionsByNameThroughTheTable) {
  const struct {
    const char* name;
    double a, b, c;
    double expected;
  } cases[] = {
      {"_ROUND", -2.5, 0, 0, -3},  {"_ROUND", 2.49, 0, 0, 2},   {"_ROUND", 2.5, 0, 0, 3},
      {"_ROUND", kNaN, 0, 0, 0},   {"_INT", -2.7, 0, 0, -2},    {"_INT", 2.7, 0, 0, 2},
      {"_INT", 1e300, 0, 0, 2147483647}, {"_INT", -1e300, 0, 0, -2147483648.0},
      {"_INT", kNaN, 0, 0, 0},     {"_FIX", -2.7, 0, 0, -2},    {"_FIX", 3.9, 0, 0, 3},
      {"_SGN", 0, 0, 0, 0},        {"_SGN", -0.0, 0, 0, 0},     {"_SGN", 5, 0, 0, 1},
      {"_SGN", -5, 0, 0, -1},      {"_SGN", kNaN, 0, 0, -1},
      {"_PI", 0, 0, 0, 3.141592653589793},
      {"_ABS", -2.5, 0, 0, 2.5},   {"_SQRT", 6.25, 0, 0, 2.5},
      {"_SIN", 0.5, 0, 0, 0.479425538604203},  {"_COS", 0.5, 0, 0, 0.8775825618903728},
      {"_TAN", 0.5, 0, 0, 0.5463024898437905}, {"_ASIN", 0.5, 0, 0, 0.5235987755982989},
      {"_ACOS", 0.5, 0, 0, 1.0471975511965979}, {"_ATAN", 1, 0, 0, 0.7853981633974483},
      {"_EXP", 1, 0, 0, 2.718281828459045},    {"_LOG", 100, 0, 0, 4.605170185988092},
      {"_LOG10", 100, 0, 0, 2},    {"_FLOOR", -2.5, 0, 0, -3},  {"_FLOOR", 2.5, 0, 0, 2},
      {"_CEIL", -2.5, 0, 0, -2},   {"_CEIL", 2.5, 0, 0, 3},
      {"_MOD", 7, 3, 0, 1},        {"_MOD", -7, 3, 0, -1},      {"_MOD", 3, 7, 0, 3},
      {"_ATAN2", 1, 0, 0, 1.5707963267948966}, {"_ATAN2", 1, -1, 0, 2.356194490192345},
      {"_ATAN2", 0, 1, 0, 0},      {"_POW", 2, 10, 0, 1024},    {"_POW", 10, 2, 0, 100},
      {"_LEN2", 3, 4, 0, 5},       {"_LEN3", 2, 3, 6, 7},       {"_LEN3", 6, 2, 3, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_NEAR(CallByName(c.name, c.a, c.b, c.c), c.expected, 1e-12);
  }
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
