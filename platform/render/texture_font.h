// CTextureFont: 2-D text from a texture holding the glyphs of the 95 printable ASCII characters, drawn
// once with QPainter. This is the CPU side: the glyph atlas as an RGBA image, each glyph's box in it,
// the measuring of a text and the layout of its glyph quads, which the drawing turns into triangles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/image.h"

// Texture coordinates of one glyph, as fractions of the atlas size.
struct GlyphBox {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// One glyph to draw: its screen rectangle (pixels, already moved by the half-pixel that maps texels to
// pixels) and its box in the atlas.
struct GlyphQuad {
  float left, top, right, bottom;
  GlyphBox texture;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

class CTextureFont {
 public:
  // Creation flags.
  static constexpr std::uint32_t kBold = 1;
  static constexpr std::uint32_t kItalic = 2;
  static constexpr std::uint32_t kDepthTest = 4;
  // Drawing flag: linear filtering of the glyphs.
  static constexpr std::uint32_t kFiltered = 4;

  static constexpr int kFirstChar = 32;
  static constexpr int kLastChar = 126;
  static constexpr int kGlyphCount = kLastChar - kFirstChar + 1;  // 95

  // Stores the face, the height in points and the creation flags; nothing is drawn yet.
  CTextureFont(std::string faceName, int heightPoints, std::uint32_t flags);

  // Draws the glyph atlas. `maxTextureSide` is the largest texture the device takes; a smaller one than
  // the font wants shrinks the glyphs and sets TextScale() below 1. Needs a QGuiApplication.
  bool CreateDeviceObjects(int maxTextureSide);
  void DestroyDeviceObjects();

  // Width of the widest row and height of all rows of `text`, in pixels ('\n' starts a row).
  TextSize MeasureText(std::string_view text) const;
  // The glyphs of `text` with its top-left corner at (x, y); spaces take room but no quad.
  std::vector<GlyphQuad> LayoutText(float x, float y, std::string_view text) const;

  bool Ready() const { return !atlas_.Empty(); }
  const Image& Atlas() const { return atlas_; }  // white glyphs, coverage in alpha
  int TextureSize() const { return atlas_.width; }
  float TextScale() const { return textScale_; }
  const GlyphBox& Box(unsigned char c) const { return boxes_[c - kFirstChar]; }
  std::uint32_t Flags() const { return flags_; }
  // The family that draws the glyphs: "Arial" is drawn with its metric twin Liberation Sans.
  std::string Family() const;

 private:
  static bool Printable(unsigned char c) { return c >= kFirstChar && c <= kLastChar; }
  float RowHeight() const;

  std::string faceName_;
  int heightPoints_;
  std::uint32_t flags_;
  Image atlas_;
  float textScale_ = 1.0f;
  std::array<GlyphBox, kGlyphCount> boxes_{};
};
