// Converting glyph bitmaps to RGBA texels.
#include "platform/render/glyph_bitmap.h"

// Format_RGB32 stores each pixel as a 32-bit QRgb, the layout WhiteTexelsFromCoverage reads scan
// lines as.
QImage BlackGlyphCanvas(int width, int height) {
  QImage bitmap(width, height, QImage::Format_RGB32);
  bitmap.fill(Qt::black);
  return bitmap;
}

Image WhiteTexelsFromCoverage(const QImage& bitmap, int alphaBits) {
  // alphaBits must be 1..8. With 4 bits, shift is 4 and maxLevel is 15, so blue 200 gives level 12
  // and alpha 12*255/15 = 204.
  const int shift = 8 - alphaBits;
  const int maxLevel = (1 << alphaBits) - 1;
  Image image;
  image.width = bitmap.width();
  image.height = bitmap.height();
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  for (int row = 0; row < image.height; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(row));
    for (int col = 0; col < image.width; ++col) {
      // Only blue is read, because white text on black has equal channels.
      const int level = qBlue(line[col]) >> shift;
      if (level == 0) continue;
      std::uint8_t* texel = &image.rgba[(static_cast<std::size_t>(row) * image.width + col) * 4];
      texel[0] = texel[1] = texel[2] = 255;
      texel[3] = static_cast<std::uint8_t>(level * 255 / maxLevel);
    }
  }
  return image;
}
