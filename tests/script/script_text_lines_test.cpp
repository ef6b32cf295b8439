// The scripts' message lines: bounded appends, line numbers outside 0 .. 24, and numbers as "%.2f".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "script/seam/script_error.h"
#include "script/seam/script_text_lines.h"

namespace {

TEST(ScriptTextLines, NumbersPrintWithTwoDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{1.5, "1.50"},       {7, "7.00"},     {-0.004, "-0.00"}, {2.345, "2.35"},
                        {1e6, "1000000.00"}, {0, "0.00"},     {-12.5, "-12.50"},
                        {std::numeric_limits<double>::infinity(), "inf"},
                        {-std::numeric_limits<double>::infinity(), "-inf"},
                        {std::numeric_limits<double>::quiet_NaN(), "nan"}};
  for (const Case& c : cases) EXPECT_EQ(FormatScriptNumber(c.value), c.text) << c.value;
  // The largest double prints in full (309 digits and the decimals); the line bound comes later.
  EXPECT_EQ(FormatScriptNumber(1.7976931348623157e308).size(), 309u + 3u);
}

TEST(ScriptTextLines, AppendsAreBoundedToTheLine) {
  ScriptTextLines lines;
  lines.Append(2, "x=");
  lines.Append(2, FormatScriptNumber(1.5));
  lines.Append(2, FormatScriptNumber(7));
  EXPECT_EQ(lines.Line(2), "x=1.507.00");

  // A value that would run past 255 characters is not stored; a shorter one after it still is.
  lines.Clear(2);
  lines.Append(2, std::string(250, 'a'));
  lines.Append(2, "bcdefg");
  EXPECT_EQ(lines.Line(2).size(), 250u);
  lines.Append(2, "bcdef");
  EXPECT_EQ(lines.Line(2).size(), 255u);
  EXPECT_EQ(lines.Line(2).substr(250), "bcdef");
  lines.Append(2, "x");
  EXPECT_EQ(lines.Line(2).size(), 255u);

  // One value longer than a line is cut to 255 characters, and a huge number cannot overflow.
  lines.Clear(3);
  lines.Append(3, std::string(1000, 'z'));
  EXPECT_EQ(lines.Line(3), std::string(255, 'z'));
  lines.Clear(4);
  lines.Append(4, FormatScriptNumber(-1e300));
  EXPECT_EQ(lines.Line(4).size(), 255u);
  EXPECT_EQ(lines.Line(4).substr(0, 2), "-1");

  // Lines outside 0 .. 24 are neither written nor read.
  for (int k : {-1, 25, 1000}) {
    lines.Append(k, "lost");
    lines.Clear(k);
    EXPECT_EQ(lines.Line(k), "");
  }
  lines.Append(24, "last");
  EXPECT_EQ(lines.Line(24), "last");
  lines.ClearAll();
  for (int k = 0; k < ScriptTextLines::kLineCount; ++k) EXPECT_EQ(lines.Line(k), "") << k;
}

TEST(LuaHostError, KeepsAtMost255Characters) {
  LuaHostError error;
  error.Set(2, std::string(400, 'e'));
  EXPECT_EQ(error.code, 2);
  EXPECT_EQ(error.Text(), std::string(255, 'e'));
  error.Set(-1, "bad\n");
  EXPECT_EQ(error.Text(), "bad\n");
  error.Clear();
  EXPECT_EQ(error.code, 0);
  EXPECT_EQ(error.Text(), "");
}

}  // namespace
