// Text lines drawn whole in the fixed-pitch font: size from the advance, UTF-8 glyphs, broken bytes.
#include "platform/render/text_line_image.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <string>

#include "tests/platform/qt_application.h"

namespace {

// Counts the pixels whose alpha byte, every fourth byte from index 3, is nonzero.
int Coverage(const Image& image) {
  int covered = 0;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) covered += image.rgba[i] != 0;
  return covered;
}

class TextLineImage : public ::testing::Test {
 protected:
  // Rendering text needs the one QApplication, made before any test in the suite runs.
  static void SetUpTestSuite() { TestApplication(); }
};

TEST_F(TextLineImage, LinesAreAsWideAsTheirFixedPitchAdvance) {
  const Image one = RenderTextLine("W");
  const Image ten = RenderTextLine("Wiiiiiiiii");
  ASSERT_GT(one.width, 1);
  EXPECT_EQ(ten.width, RenderTextLine("..........").width);  // fixed pitch: every character alike
  // Each advance is fractional, so ten of them may round to a width up to ten pixels from ten
  // times the width of one.
  EXPECT_NEAR(ten.width, 10 * one.width, 10);                  // advances are fractional
  EXPECT_EQ(ten.height, one.height);
  EXPECT_GE(one.height, 12);
  // Four bytes per pixel, with rows packed and no padding between them.
  EXPECT_EQ(ten.rgba.size(), static_cast<std::size_t>(ten.width) * ten.height * 4);
  EXPECT_GT(Coverage(one), 10);
  for (std::size_t i = 0; i < ten.rgba.size(); i += 4) {
    // The first channel is 255 wherever alpha is nonzero and 0 wherever it is zero.
    ASSERT_EQ(ten.rgba[i], ten.rgba[i + 3] == 0 ? 0 : 255);  // white where covered, else transparent
  }
}

TEST_F(TextLineImage, TheMeasuredWidthIsTheDrawnOne) {
  const std::string texts[] = {"W", "Wiiiiiiiii", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", std::string(400, 'x')};
  for (const std::string& text : texts) {
    // The width measured without drawing must match the drawn one for ASCII, multibyte UTF-8 and
    // long input alike.
    EXPECT_EQ(TextLineWidth(text), RenderTextLine(text).width) << text;
  }
  EXPECT_EQ(TextLineWidth(""), 0);
}

TEST_F(TextLineImage, BytesAboveAsciiAreShownAsUtf8) {
  // Each C3 A9 pair decodes to one character, so with fixed pitch the line is as wide as three
  // ASCII characters.
  const Image accented = RenderTextLine("\xC3\xA9t\xC3\xA9");  // "été": three characters
  const Image plain = RenderTextLine("ete");
  EXPECT_EQ(accented.width, plain.width);
  EXPECT_GT(Coverage(accented), Coverage(plain));  // the accents add ink
}

TEST_F(TextLineImage, BrokenAndOverlongTextIsDrawnSafely) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut sequence", "ab\xE6\x97"},
      {"stray continuation bytes", "\x80\x81\xBF"},
      {"control bytes", std::string("a\0b\x01\x7f", 5)},
      {"overlong", std::string(1000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = RenderTextLine(c.text);
    // Even empty or undecodable text gives an image at least one pixel wide, with a full pixel
    // buffer.
    EXPECT_GE(image.width, 1);
    EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width) * image.height * 4);
  }
  // A line of 1000 bytes comes out as wide as one of kMaxTextLineBytes bytes.
  EXPECT_EQ(RenderTextLine(std::string(1000, 'x')).width, RenderTextLine(std::string(kMaxTextLineBytes, 'x')).width);
}

}  // namespace
