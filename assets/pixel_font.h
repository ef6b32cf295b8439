// A small 5 x 7 pixel alphabet for the lettering of the generated pictures (title, splash, dials).
#pragma once

#include "assets/image.h"

#include <string_view>

namespace assets {

// Width in pixels of text drawn at the given scale (6 cells per glyph including the gap).
float TextWidth(std::string_view text, float scale);

// Draws upper-case letters, digits and " .:-/" with the top-left corner at (x, y); each font pixel
// becomes a scale x scale square. Characters outside the alphabet are drawn as blanks.
void DrawText(Image& image, float x, float y, float scale, std::string_view text, const Rgba& c);

// Draws the text centred on (cx, cy).
void DrawTextCentred(Image& image, float cx, float cy, float scale, std::string_view text, const Rgba& c);

}  // namespace assets
