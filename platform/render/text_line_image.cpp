// Drawing a text line with QPainter: white text on black, whose brightness becomes the alpha.
#include "platform/render/text_line_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/render/glyph_bitmap.h"

namespace {

// Every line uses the same face, 12-pixel bold antialiased font, so widths and heights match
// between measuring and drawing.
QFont TextLineFont() {
  QFont font(kTextLineFace);
  font.setPixelSize(kTextLinePixels);
  font.setWeight(QFont::Bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QString LineText(std::string_view text) {
  // The cut counts bytes, so a multi-byte UTF-8 character split at byte 255 decodes as a
  // replacement character.
  text = text.substr(0, kMaxTextLineBytes);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int TextLineWidth(std::string_view text) {
  // Empty text measures 0, although RenderTextLine still makes a one-pixel-wide image for it.
  if (text.empty()) return 0;
  return std::max(1, QFontMetrics(TextLineFont()).horizontalAdvance(LineText(text)));
}

Image RenderTextLine(std::string_view text) {
  const QFont font = TextLineFont();
  const QFontMetrics metrics(font);
  const QString line = LineText(text);
  const int width = std::max(1, metrics.horizontalAdvance(line));
  const int height = std::max(1, metrics.height());

  QImage bitmap = BlackGlyphCanvas(width, height);
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The baseline sits at the ascent, so the top of the line's tallest glyphs starts at row 0.
  painter.drawText(0, metrics.ascent(), line);
  painter.end();

  // Passes 8 where the texture-font atlas passes 4 for its 16 coverage steps.
  return WhiteTexelsFromCoverage(bitmap, 8);
}
