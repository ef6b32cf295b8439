/*
 * Draws a text as textured screen triangles. DrawFontText saves the device state, and
 * ApplyTextState sets the text's own state. The font's LayoutText gives one quad per visible
 * glyph, and each quad becomes six vertices in a fixed batch that is drawn whenever it fills and
 * once at the end. The saved state is then restored; it must be saved before ApplyTextState so
 * that the restore undoes it.
 */
#include "platform/render/texture_font_drawing.h"

#include <array>

namespace {

// Depth of text vertices: in front of nearly everything when the font tests depth.
constexpr float kTextDepth = 0.9f;
// Texels with less coverage than this are not drawn at all.
constexpr std::uint8_t kTextAlphaReference = 8;

// Modulate multiplies the vertex colour by the atlas's white texels, so glyphs take argb's colour
// with their coverage as alpha. kDepthTest is read from the font's creation flags and kFiltered
// from this call's flags, though both are 4.
void ApplyTextState(RenderDevice& device, const CTextureFont& font, TextureId atlas, std::uint32_t flags) {
  device.SetTexture(atlas);
  device.SetFlag(RenderFlag::DepthTest, (font.Flags() & CTextureFont::kDepthTest) != 0);
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  device.SetFlag(RenderFlag::AlphaTest, true);
  device.SetAlphaTest(CompareFunc::GreaterEqual, kTextAlphaReference);
  // This has to agree with the clockwise winding of the quads built in DrawFontText.
  device.SetCullMode(CullMode::CounterClockwise);
  device.SetFlag(RenderFlag::Fog, false);
  TextureStage stage;
  stage.op = TextureOp::Modulate;
  const TextureFilter filter = (flags & CTextureFont::kFiltered) != 0 ? TextureFilter::Linear : TextureFilter::Point;
  stage.minFilter = stage.magFilter = filter;
  stage.addressU = stage.addressV = TextureAddress::Clamp;
  device.SetTextureStage(stage);
}

}  // namespace

bool DrawFontText(RenderDevice& device, const CTextureFont& font, TextureId atlas, float x, float y,
                  std::uint32_t argb, std::string_view text, std::uint32_t flags) {
  // Returns before touching the device, so there is no state to restore.
  if (!font.Ready() || !atlas) return false;
  const DeviceState saved = device.SaveState();
  ApplyTextState(device, font, atlas, flags);

  std::array<ScreenVertex, kTextBatchGlyphs * 6> batch;
  int pending = 0;
  auto flush = [&] {
    // Two triangles per glyph: 7 pending glyphs draw 42 vertices as 14 triangles.
    if (pending > 0) device.DrawPrimitiveFromMemory(PrimitiveType::TriangleList, VertexFormat::Screen, batch.data(), pending * 2);
    pending = 0;
  };
  // With 120 quads the batch is drawn at the 50th and the 100th, and the last 20 go out in the
  // flush after the loop.
  for (const GlyphQuad& q : font.LayoutText(x, y, text)) {
    // Two clockwise triangles: top-left, top-right, bottom-left; bottom-left, top-right, bottom-right.
    const ScreenVertex tl{q.left, q.top, kTextDepth, 1.0f, argb, q.texture.left, q.texture.top};
    const ScreenVertex tr{q.right, q.top, kTextDepth, 1.0f, argb, q.texture.right, q.texture.top};
    const ScreenVertex bl{q.left, q.bottom, kTextDepth, 1.0f, argb, q.texture.left, q.texture.bottom};
    const ScreenVertex br{q.right, q.bottom, kTextDepth, 1.0f, argb, q.texture.right, q.texture.bottom};
    ScreenVertex* v = &batch[static_cast<std::size_t>(pending) * 6];
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = bl;
    v[4] = tr;
    v[5] = br;
    if (++pending == kTextBatchGlyphs) flush();
  }
  flush();
  device.RestoreState(saved);
  return true;
}
