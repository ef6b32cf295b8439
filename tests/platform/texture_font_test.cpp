// The texture font: atlas size, glyph layout in the atlas, measuring and the glyph quads of a text.
#include "platform/render/texture_font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <memory>

#include "platform/render/text_line_image.h"
#include "tests/platform/qt_application.h"

namespace {

// Fixture for the texture font tests. TestApplication() is called once, before the suite's first
// test, so every font below is made after it.
class TextureFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // Builds a font and its device objects. A failed CreateDeviceObjects is reported without
  // stopping the test. maxSide is the largest atlas side allowed; it is 4096 unless a case passes
  // a smaller one.
  static std::unique_ptr<CTextureFont> Make(const char* face, int points, std::uint32_t flags, int maxSide = 4096) {
    auto font = std::make_unique<CTextureFont>(face, points, flags);
    EXPECT_TRUE(font->CreateDeviceObjects(maxSide));
    return font;
  }

  // Gives a glyph's advance in drawn pixels. The box width in texture units times the atlas side
  // gives atlas pixels, and dividing by TextScale undoes a shrunk atlas. For example, a box 0.05
  // wide in a 256 atlas at scale 0.5 gives 0.05 * 256 / 0.5 = 25.6 pixels.
  static float Width(const CTextureFont& font, char c) {
    const GlyphBox& b = font.Box(static_cast<unsigned char>(c));
    return (b.right - b.left) * static_cast<float>(font.TextureSize()) / font.TextScale();
  }
};

// The cases show where the atlas side steps up. 20 points still fit 256 and 21 need 512, while 41
// need 1024. Capping the side at 256 keeps 24 points in 256 and halves TextScale to 0.5. The atlas
// height equals the side, so the atlas is square.
TEST_F(TextureFont, TextureSizeFollowsThePointSize) {
  const struct {
    int points;
    int maxSide;
    int size;
    float scale;
  } cases[] = {{9, 4096, 256, 1.0f}, {16, 4096, 256, 1.0f}, {20, 4096, 256, 1.0f}, {21, 4096, 512, 1.0f},
               {24, 4096, 512, 1.0f}, {41, 4096, 1024, 1.0f}, {24, 256, 256, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const auto font = Make("Arial", c.points, CTextureFont::kBold, c.maxSide);
    EXPECT_EQ(font->TextureSize(), c.size);
    EXPECT_EQ(font->Atlas().height, c.size);
    EXPECT_EQ(font->TextScale(), c.scale);
  }
}

TEST_F(TextureFont, GlyphsRunLeftToRightWithAPixelBetweenAndWrapBelow) {
  for (const int points : {9, 16, 41}) {
    SCOPED_TRACE(points);
    const auto font = Make("Arial", points, CTextureFont::kBold);
    const float size = static_cast<float>(font->TextureSize());
    const GlyphBox& first = font->Box(' ');
    EXPECT_EQ(first.left, 0.0f);
    EXPECT_EQ(first.top, 0.0f);
    // Row height in atlas pixels, which every glyph box must match.
    const float rowHeight = (first.bottom - first.top) * size;
    EXPECT_GT(rowHeight, 0.0f);
    int rows = 1;
    for (int c = CTextureFont::kFirstChar + 1; c <= CTextureFont::kLastChar; ++c) {
      SCOPED_TRACE(c);
      const GlyphBox& previous = font->Box(static_cast<unsigned char>(c - 1));
      const GlyphBox& box = font->Box(static_cast<unsigned char>(c));
      EXPECT_EQ((box.bottom - box.top) * size, rowHeight);
      EXPECT_LE(box.right * size, size);
      if (box.top == previous.top) {
        // On the same row a glyph starts exactly one pixel past its predecessor's right edge.
        // Comparing in pixels keeps the one-pixel step exact.
        EXPECT_EQ(box.left * size, previous.right * size + 1.0f);
      } else {
        ++rows;
        EXPECT_EQ(box.left, 0.0f);
        // A new row begins at the left edge, one pixel below the previous row.
        EXPECT_EQ(box.top * size, previous.top * size + rowHeight + 1.0f);
        // It wrapped because it would have passed the right edge.
        EXPECT_GT(previous.right * size + 1.0f + (box.right - box.left) * size, size);
      }
    }
    // The last glyph, '~', still ends inside the atlas, so the wrapping never runs off the bottom.
    EXPECT_LE(font->Box('~').bottom, 1.0f);
    if (points == 41) {
      EXPECT_GT(rows, 1);
    }
  }
}

// Every atlas pixel is white where covered: red is 255 when alpha is nonzero, else 0. Alpha is a
// multiple of 17, so it is one of the 16 levels 0, 17, ..., 255.
TEST_F(TextureFont, AtlasHoldsWhiteGlyphsWithSixteenAlphaSteps) {
  const auto font = Make("Arial", 16, CTextureFont::kBold);
  const Image& atlas = font->Atlas();
  auto coverageIn = [&](unsigned char c) {
    const GlyphBox& b = font->Box(c);
    const int size = atlas.width;
    int covered = 0;
    // Texture coordinates are turned into pixel bounds by truncation before the pixels with
    // nonzero alpha are counted.
    for (int y = static_cast<int>(b.top * size); y < static_cast<int>(b.bottom * size); ++y) {
      for (int x = static_cast<int>(b.left * size); x < static_cast<int>(b.right * size); ++x) {
        covered += atlas.rgba[(y * size + x) * 4 + 3] != 0;
      }
    }
    return covered;
  };
  EXPECT_EQ(coverageIn(' '), 0);
  EXPECT_GT(coverageIn('M'), 20);
  for (std::size_t i = 0; i < atlas.rgba.size(); i += 4) {
    const std::uint8_t alpha = atlas.rgba[i + 3];
    ASSERT_EQ(alpha % 17, 0);
    ASSERT_EQ(atlas.rgba[i], alpha == 0 ? 0 : 255);
  }
}

TEST_F(TextureFont, MeasuresTheWidestRowAndEveryRowsHeight) {
  const auto font = Make("Arial", 9, CTextureFont::kBold);
  const float row = (font->Box(' ').bottom - font->Box(' ').top) * static_cast<float>(font->TextureSize());
  auto widthOf = [&](const char* text) {
    float w = 0.0f;
    for (const char* p = text; *p; ++p) w += Width(*font, *p);
    // The sum of advances is truncated once, not each glyph, matching how MeasureText's width is
    // expected to round.
    return static_cast<int>(w);
  };
  const struct {
    const char* name;
    std::string text;
    int width;
    int height;
  } cases[] = {
      {"empty", "", 0, static_cast<int>(row)},
      {"one row", "Hello", widthOf("Hello"), static_cast<int>(row)},
      {"two rows", "ab\ncd", std::max(widthOf("ab"), widthOf("cd")), static_cast<int>(2 * row)},
      {"longer second row", "a\nabcdef", widthOf("abcdef"), static_cast<int>(2 * row)},
      {"trailing newline", "ab\n", widthOf("ab"), static_cast<int>(2 * row)},
      {"bytes without a glyph", std::string("a\x7f\x80\xff\tb\x01"), widthOf("ab"), static_cast<int>(row)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextSize size = font->MeasureText(c.text);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

// Quads start half a pixel up and left of the given point, so (10, 20) becomes (9.5, 19.5). The
// space advances the pen but makes no quad, so "a b\x7f\ncd\x80" yields quads for a, b, c and d.
TEST_F(TextureFont, LaysOutGlyphQuadsOnTheHalfPixel) {
  const auto font = Make("Arial", 16, CTextureFont::kBold);
  const float row = (font->Box(' ').bottom - font->Box(' ').top) * static_cast<float>(font->TextureSize());
  const std::vector<GlyphQuad> quads = font->LayoutText(10.0f, 20.0f, std::string("a b\x7f\ncd\x80"));
  ASSERT_EQ(quads.size(), 4u);  // the space takes room only; DEL and 0x80 take nothing
  EXPECT_EQ(quads[0].left, 9.5f);
  EXPECT_EQ(quads[0].top, 19.5f);
  EXPECT_FLOAT_EQ(quads[0].right, 9.5f + Width(*font, 'a'));
  EXPECT_FLOAT_EQ(quads[0].bottom, 19.5f + row);
  EXPECT_FLOAT_EQ(quads[1].left, 9.5f + Width(*font, 'a') + Width(*font, ' '));
  EXPECT_EQ(quads[1].texture.left, font->Box('b').left);
  EXPECT_EQ(quads[2].left, 9.5f);  // a new row starts at the text's left edge
  EXPECT_FLOAT_EQ(quads[2].top, 19.5f + row);
  EXPECT_FLOAT_EQ(quads[3].left, 9.5f + Width(*font, 'c'));
}

TEST_F(TextureFont, AShrunkAtlasMeasuresWhatItDraws) {
  const auto font = Make("Arial", 24, CTextureFont::kBold, 256);
  ASSERT_EQ(font->TextScale(), 0.5f);
  const std::string text = "Speed 120";
  const std::vector<GlyphQuad> quads = font->LayoutText(0.0f, 0.0f, text);
  const TextSize size = font->MeasureText(text);
  // Adding 0.5 undoes the half-pixel shift before comparing with the measured size.
  EXPECT_NEAR(quads.back().right + 0.5f, static_cast<float>(size.width), 1.0f);
  EXPECT_NEAR(quads.back().bottom + 0.5f, static_cast<float>(size.height), 1.0f);
  // Drawn at the size the font asks for, not at the shrunk atlas's.
  const auto full = Make("Arial", 24, CTextureFont::kBold);
  // Measured widths of the shrunk and full fonts may differ by at most one pixel per character.
  EXPECT_NEAR(size.width, full->MeasureText(text).width, text.size());
}

TEST_F(TextureFont, TheTextFontHasFixedPitchAndArialIsLiberationSans) {
  const auto text = Make(kTextLineFace, 9, CTextureFont::kBold);  // 12 pixels, as the text lines
  // Every printable glyph of the text-line face has the same advance as the space.
  for (char c = '!'; c <= '~'; ++c) EXPECT_EQ(Width(*text, c), Width(*text, ' ')) << c;
  EXPECT_EQ(QFontInfo(QFont(QString::fromStdString(text->Family()))).family(), "DejaVu Sans Mono");
  const CTextureFont arial("Arial", 9, CTextureFont::kBold);
  EXPECT_EQ(QFontInfo(QFont(QString::fromStdString(arial.Family()))).family(), "Liberation Sans");
}

}  // namespace
