// Drawing text with a texture font on a RenderDevice: the font's glyph quads become textured screen
// triangles in the text's own render state, and the device is left in the state it was in.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/render/render_device.h"
#include "platform/render/texture_font.h"

// Glyphs per batch: a batch of 300 vertices holds 50 characters of two triangles each.
inline constexpr int kTextBatchGlyphs = 50;

// Draws `text` with its top-left corner at (x, y) in pixels, in `argb`, from the font's atlas uploaded
// as `atlas`. `flags` may hold CTextureFont::kFiltered for linear filtering. False, drawing nothing,
// while the font or its atlas is missing.
bool DrawFontText(RenderDevice& device, const CTextureFont& font, TextureId atlas, float x, float y,
                  std::uint32_t argb, std::string_view text, std::uint32_t flags = 0);
