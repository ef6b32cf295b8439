// One line of the scripts' text drawn whole into an image, in the fixed-pitch text font. The HUD uses it
// for the lines the 95-glyph texture font cannot show: text bytes are shown as UTF-8, so a line with
// bytes of 128 and above needs the glyphs of any script.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/media/image.h"

// The HUD formats each text into 256 bytes; longer lines are cut to this many bytes.
constexpr std::size_t kMaxTextLineBytes = 255;
// The fixed-pitch text font: 12 pixels high, bold.
constexpr const char* kTextLineFace = "DejaVu Sans Mono";
constexpr int kTextLinePixels = 12;

// White glyphs with their coverage in alpha on a transparent image as wide as the line's advance and as
// high as the font. Bytes that are not UTF-8 show as replacement characters. Needs a QGuiApplication.
Image RenderTextLine(std::string_view text);
// The width in pixels of the image RenderTextLine makes of `text`. Needs a QGuiApplication.
int TextLineWidth(std::string_view text);
