// The glyph atlas of a texture font, drawn by QPainter, and the measuring and layout of text with it.
#include "platform/render/texture_font.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "base/float_to_int.h"
#include "platform/render/glyph_bitmap.h"

namespace {

// Fonts are sized as on a screen of 96 pixels per inch.
constexpr int kPixelsPerInch = 96;

// Texture side for a font height in points: larger fonts need a larger square.
int WantedTextureSize(int heightPoints) {
  if (heightPoints > 40) return 1024;
  if (heightPoints > 20) return 512;
  return 256;
}

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

CTextureFont::CTextureFont(std::string faceName, int heightPoints, std::uint32_t flags)
    : faceName_(std::move(faceName)), heightPoints_(heightPoints), flags_(flags) {}

std::string CTextureFont::Family() const { return faceName_ == "Arial" ? "Liberation Sans" : faceName_; }

bool CTextureFont::CreateDeviceObjects(int maxTextureSide) {
  DestroyDeviceObjects();
  const int wanted = WantedTextureSize(heightPoints_);
  int size = wanted;
  float scale = 1.0f;
  if (maxTextureSide > 0 && maxTextureSide < wanted) {
    size = maxTextureSide;
    scale = static_cast<float>(maxTextureSide) / static_cast<float>(wanted);
  }

  QFont font(QString::fromStdString(Family()));
  font.setPixelSize(std::max(1, MulDiv(heightPoints_, FloatToInt<int>(kPixelsPerInch * scale), 72)));
  font.setWeight((flags_ & kBold) ? QFont::Bold : QFont::Normal);
  font.setItalic((flags_ & kItalic) != 0);
  font.setStyleStrategy(QFont::PreferAntialias);
  const QFontMetrics metrics(font);

  QImage bitmap = BlackGlyphCanvas(size, size);
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Left to right with a pixel between glyphs; a glyph that would pass the right edge starts a row one
  // pixel below the previous one.
  int x = 0, y = 0;
  const int height = metrics.height();
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    const QString glyph(QChar(static_cast<char16_t>(c)));
    const int width = metrics.horizontalAdvance(glyph);
    if (x + width > size) {
      x = 0;
      y += height + 1;
    }
    painter.drawText(x, y + metrics.ascent(), glyph);
    const auto side = static_cast<float>(size);
    boxes_[c - kFirstChar] = {static_cast<float>(x) / side, static_cast<float>(y) / side,
                              static_cast<float>(x + width) / side, static_cast<float>(y + height) / side};
    x += width + 1;
  }
  painter.end();
  if (y + height > size) {  // cannot happen with the sizes above; a clipped atlas would draw garbage
    boxes_ = {};
    return false;
  }

  // Coverage in 16 steps, as a 4-bit alpha texture holds it: the top four bits of the blue channel.
  atlas_ = WhiteTexelsFromCoverage(bitmap, 4);
  textScale_ = scale;
  return true;
}

void CTextureFont::DestroyDeviceObjects() {
  atlas_ = Image{};
  boxes_ = {};
  textScale_ = 1.0f;
}

float CTextureFont::RowHeight() const {
  const GlyphBox& space = boxes_[0];
  return (space.bottom - space.top) * static_cast<float>(atlas_.height) / textScale_;
}

// Measuring and drawing both divide by the text scale, so that a shrunk atlas still measures what it draws.
TextSize CTextureFont::MeasureText(std::string_view text) const {
  if (!Ready()) return {};
  const float rowHeight = RowHeight();
  float width = 0.0f, widest = 0.0f, height = rowHeight;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      widest = std::max(widest, width);
      width = 0.0f;
      height += rowHeight;
      continue;
    }
    if (!Printable(c)) continue;  // control bytes, DEL and bytes of 128 and above have no glyph
    const GlyphBox& box = Box(c);
    width += (box.right - box.left) * static_cast<float>(atlas_.width) / textScale_;
  }
  widest = std::max(widest, width);
  return {FloatToInt<int>(widest), FloatToInt<int>(height)};
}

std::vector<GlyphQuad> CTextureFont::LayoutText(float x, float y, std::string_view text) const {
  std::vector<GlyphQuad> quads;
  if (!Ready()) return quads;
  const float startX = x;
  const float rowHeight = RowHeight();
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      x = startX;
      y += rowHeight;
      continue;
    }
    if (!Printable(c)) continue;
    const GlyphBox& box = Box(c);
    const float width = (box.right - box.left) * static_cast<float>(atlas_.width) / textScale_;
    const float height = (box.bottom - box.top) * static_cast<float>(atlas_.height) / textScale_;
    if (c != ' ') quads.push_back({x - 0.5f, y - 0.5f, x + width - 0.5f, y + height - 0.5f, box});
    x += width;
  }
  return quads;
}
