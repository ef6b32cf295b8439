/*
 * Checks the generated PNG pictures by decoding them with the tests' own PNG decoder and comparing
 * sizes and sampled alpha values. The first test round-trips a small image through the encoder.
 * The rest look up generated files by name through Decoded and check that each picture has its
 * expected size or shape. HUD pictures, the splash and the icon may have any size, while every
 * other PNG must have power-of-two sides. Needles, dials, corner cells and plates are checked by
 * whether chosen pixels are opaque or clear.
 */
#include "assets/hud_images.h"
#include "assets/png_encode.h"
#include "assets/resource_names.h"
#include "tests/assets/test_support.h"

#include <gtest/gtest.h>

namespace {

using assets_test::DecodePng;
using assets_test::DecodedPng;
using assets_test::EndsWith;
using assets_test::FindGenerated;

// Looks the file up and decodes it, throwing with the name on either failure so callers can chain
// Alpha() on the result; GoogleTest reports the uncaught exception as a failure of the running
// test.
DecodedPng Decoded(std::string_view name) {
  const assets::ResourceFile* f = FindGenerated(name);
  if (f == nullptr) throw std::runtime_error("not generated: " + std::string(name));
  auto png = DecodePng(f->bytes);
  if (!png) throw std::runtime_error("does not decode: " + std::string(name));
  return *png;
}

TEST(Images, EncodedPicturesDecodeToTheSamePixels) {
  assets::Image img(5, 3);
  img.Set(0, 0, {1, 0, 0, 1});
  img.Set(4, 2, {0, 0.5f, 1, 0.25f});
  const auto png = DecodePng(assets::EncodePng(img));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 5);
  EXPECT_EQ(png->height, 3);
  EXPECT_EQ(png->rgba, img.Pixels());
}

TEST(Images, HudPicturesDecodeWithTheSizesTheHudDrawsThemAt) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"Meter1.png", 128, 128}, {"Meter2.png", 128, 128}, {"Meter3.png", 128, 128}, {"Meter4.png", 128, 128},
      {"Meter5.png", 128, 128}, {"Stick1.png", 64, 64},   {"Stick2.png", 64, 64},   {"Stick3.png", 64, 64},
      {"Stick4.png", 64, 64},   {"Stick5.png", 64, 64},   {"Stick6.png", 64, 64},   {"Stick7.png", 64, 64},
      {"Stick8.png", 64, 64},   {"Stick9.png", 64, 64},   {"Stick10.png", 64, 64},  {"Title.png", 256, 128},
      {"State.png", 32, 32},    {"State2.png", 64, 32},   {"ViewState.png", 32, 32}, {"Edge.png", 32, 32},
      {"CCD.png", 64, 64},      {"CheckPoint.png", 128, 128}, {"Splash.png", 640, 480}, {"Icon.png", 64, 64},
  };
  // The table must grow with the HUD name list: adding a HUD name without a row here fails to
  // compile.
  static_assert(std::size(cases) == assets::kHudTextureFileNames.size() + 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedPng png = Decoded(c.name);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
  }
}

// Each PNG that is neither a HUD picture, the splash nor the icon must have power-of-two sides: 64
// & 63 is 0, but 48 & 47 is 32.
TEST(Images, TexturesDecodeWithPowerOfTwoSides) {
  int textures = 0;
  for (const auto& f : assets_test::Generated()) {
    if (!EndsWith(f.name, ".png")) continue;
    bool hud = f.name == assets::kSplashFileName || f.name == assets::kIconFileName;
    for (auto n : assets::kHudTextureFileNames) hud = hud || n == f.name;
    const auto png = DecodePng(f.bytes);
    // Every PNG must decode, HUD ones included, and ASSERT ends the test at the first one that
    // does not.
    ASSERT_TRUE(png) << f.name;
    if (hud) continue;
    ++textures;
    EXPECT_EQ(png->width & (png->width - 1), 0) << f.name;
    EXPECT_EQ(png->height & (png->height - 1), 0) << f.name;
  }
  // Guards against the HUD filter swallowing every file and the loop passing vacuously.
  EXPECT_GT(textures, 20);
}

// Every needle points down from its pivot in its picture; its shadow has exactly its outline.
TEST(Images, NeedlesHangDownFromTheirPivotsAndShadowsMatchThem) {
  struct Case {
    const char* needle;
    const char* shadow;
    int tipY;    // a point on the needle well below the pivot
    int clearY;  // a point on the pivot's column above the needle's tail, or -1
  };
  const Case cases[] = {
      {"Stick1.png", "Stick2.png", 55, 5},
      {"Stick5.png", "Stick6.png", 45, 5},
      {"Stick3.png", "Stick4.png", 50, 30},
      {"Stick7.png", "Stick8.png", 50, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needle);
    const DecodedPng needle = Decoded(c.needle), shadow = Decoded(c.shadow);
    // The cast truncates the pivot coordinate to a whole column.
    const int x = static_cast<int>(assets::kNeedlePivotX);
    EXPECT_GT(needle.Alpha(x, c.tipY), 200);
    // Nothing above the pivot beyond a short tail, nothing off to the sides.
    if (c.clearY >= 0) {
      EXPECT_EQ(needle.Alpha(x, c.clearY), 0);
    }
    // Columns 4 and 60 on the tip's row must be clear, which bounds the needle's width.
    EXPECT_EQ(needle.Alpha(4, c.tipY), 0);
    EXPECT_EQ(needle.Alpha(60, c.tipY), 0);
    // Symmetric about the pivot's column.
    for (int y = 0; y < needle.height; ++y)
      for (int d = 1; d < 20; ++d) ASSERT_NEAR(needle.Alpha(x - d, y), needle.Alpha(x + d - 1, y), 60) << y << " " << d;
    // The shadow must match the needle's alpha pixel for pixel; ASSERT stops the whole test, not
    // just this case, at the first difference.
    for (int y = 0; y < needle.height; ++y)
      for (int xx = 0; xx < needle.width; ++xx) ASSERT_EQ(needle.Alpha(xx, y), shadow.Alpha(xx, y));
  }
  // The long needles turn about their pivot: it lies on the needle.
  EXPECT_GT(Decoded("Stick1.png").Alpha(32, 20), 200);
  // Row 20 lies between the clear row 5 and the tip rows, so the opaque pixel there shows the
  // needle runs through the pivot.
  EXPECT_GT(Decoded("Stick5.png").Alpha(32, 20), 200);
  // The elevation mark is a level bar through the pivot.
  const DecodedPng mark = Decoded("Stick9.png");
  // Opaque at x 20 and 44 on row 20 and clear at row 40, so the mark is a horizontal bar.
  EXPECT_GT(mark.Alpha(20, 20), 200);
  EXPECT_GT(mark.Alpha(44, 20), 200);
  EXPECT_EQ(mark.Alpha(32, 40), 0);
}

// Checks the 128x128 dials: the centre is opaque above 150, each edge midpoint 7 pixels in is
// opaque, and all four corners are clear, so the face is round and centred.
TEST(Images, DialsAreCentredAndTheCompassCardIsSeeThrough) {
  for (const char* name : {"Meter1.png", "Meter2.png", "Meter3.png", "Meter4.png"}) {
    SCOPED_TRACE(name);
    const DecodedPng dial = Decoded(name);
    EXPECT_GT(dial.Alpha(64, 64), 150);
    for (auto [x, y] : {std::pair{64, 7}, {64, 121}, {7, 64}, {121, 64}}) EXPECT_GT(dial.Alpha(x, y), 200);
    for (auto [x, y] : {std::pair{1, 1}, {126, 1}, {1, 126}, {126, 126}}) EXPECT_EQ(dial.Alpha(x, y), 0);
  }
  // The card turns over the bezel, so its middle lets the bezel show.
  EXPECT_EQ(Decoded("Meter5.png").Alpha(64, 64), 0);
}

// Edge.png is treated as four 16x16 cells: each cell's outer corner pixel must be opaque and the
// pixel beside the picture's centre must be clear. For the bottom-left cell, (1,30) is its outer
// corner and (14,17) its inner one.
TEST(Images, CornerCellsHoldTheirOwnCorner) {
  const DecodedPng edge = Decoded("Edge.png");
  struct Cell {
    int cornerX, cornerY, innerX, innerY;
  };
  // Top-left, bottom-left, top-right and bottom-right cells, each drawn in that corner of the window.
  const Cell cells[] = {{1, 1, 14, 14}, {1, 30, 14, 17}, {30, 1, 17, 14}, {30, 30, 17, 17}};
  for (const Cell& c : cells) {
    EXPECT_GT(edge.Alpha(c.cornerX, c.cornerY), 150) << c.cornerX << "," << c.cornerY;
    EXPECT_EQ(edge.Alpha(c.innerX, c.innerY), 0) << c.innerX << "," << c.innerY;
  }
}

// Each plate is opaque near its top-left at (10,10) and clear at its bottom-right pixel.
TEST(Images, PlatesSitInTheTopLeftCorner) {
  for (const char* name : {"State.png", "ViewState.png", "State2.png"}) {
    SCOPED_TRACE(name);
    const DecodedPng plate = Decoded(name);
    EXPECT_GT(plate.Alpha(10, 10), 200);
    EXPECT_EQ(plate.Alpha(plate.width - 1, plate.height - 1), 0);
  }
  // State2 is 64 wide and opaque at x 40, while State clears by x 26, so the wider plate really
  // fills its extra width.
  EXPECT_GT(Decoded("State2.png").Alpha(40, 10), 200);
  EXPECT_EQ(Decoded("State.png").Alpha(26, 10), 0);
}

}  // namespace
