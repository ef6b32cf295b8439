/*
 * Passes the HUD's measure and draw calls to one of three fonts chosen by HudFont. The small and
 * large texture fonts are drawn together with their atlases. The script text font is measured by
 * line width at a fixed line height, and it draws at whole-pixel positions.
 */
#include "app/draw/hud_text.h"

#include <cmath>

#include "base/float_to_int.h"
#include "platform/render/text_line_image.h"
#include "platform/render/texture_font_drawing.h"

TextSize DeviceHudText::Measure(HudFont font, std::string_view text) {
  switch (font) {
    case HudFont::Small: break;
    case HudFont::Large: return large_.MeasureText(text);
    case HudFont::Script: return {TextLineWidth(text), kTextLinePixels};
  }
  // Small, and any value outside the three named fonts, falls through to the small texture font.
  return small_.MeasureText(text);
}

void DeviceHudText::Draw(HudFont font, float x, float y, std::uint32_t argb, std::string_view text) {
  if (text.empty()) return;
  switch (font) {
    case HudFont::Small: DrawFontText(device_, small_, smallAtlas_, x, y, argb, text); break;
    case HudFont::Large: DrawFontText(device_, large_, largeAtlas_, x, y, argb, text); break;
    case HudFont::Script:
      // The script font takes integer positions, so x and y are truncated toward zero; 12.7
      // becomes 12.
      script_.Draw(device_, FloatToInt<int>(std::trunc(x)), FloatToInt<int>(std::trunc(y)), argb, text);
      break;
  }
}
