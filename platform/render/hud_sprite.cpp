/*
 * Draws screen-space textured quads between a Begin that saves the device's state and sets sprite
 * state, and an End that restores it. Draw turns a source rectangle into texture coordinates. It
 * places the four corners by scale, rotation about a centre and position, then sends two triangles
 * of pre-transformed vertices from memory.
 */
#include "platform/render/hud_sprite.h"

#include <cmath>

void HudSprite::Begin(RenderDevice& device) {
  // A second Begin without End restores the first saved state before saving again, so End never
  // returns to sprite settings.
  if (device_ != nullptr) End();
  device_ = &device;
  saved_ = device.SaveState();
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  device.SetFlag(RenderFlag::AlphaTest, false);
  device.SetFlag(RenderFlag::DepthTest, false);
  device.SetFlag(RenderFlag::Fog, false);
  device.SetCullMode(CullMode::None);
  TextureStage stage;
  stage.op = TextureOp::Modulate;
  stage.minFilter = stage.magFilter = TextureFilter::Linear;
  stage.addressU = stage.addressV = TextureAddress::Clamp;
  device.SetTextureStage(stage);
}

void HudSprite::Draw(const SpriteTexture& texture, const SpriteRect* source, const SpritePlacement& p,
                     std::uint32_t argb) {
  // Without Begin, or with an empty id or size, nothing is drawn. The size check also keeps the
  // divisions below off zero.
  if (device_ == nullptr || !texture.id || texture.width <= 0 || texture.height <= 0) return;
  const SpriteRect rect = source != nullptr ? *source : SpriteRect{0, 0, texture.width, texture.height};
  const float w = static_cast<float>(rect.right - rect.left);
  const float h = static_cast<float>(rect.bottom - rect.top);
  // Texture coordinates are the rectangle's edges over the texture size: columns 32..64 of a
  // 128-wide texture give u0 0.25 and u1 0.5.
  const float u0 = static_cast<float>(rect.left) / static_cast<float>(texture.width);
  const float v0 = static_cast<float>(rect.top) / static_cast<float>(texture.height);
  const float u1 = static_cast<float>(rect.right) / static_cast<float>(texture.width);
  const float v1 = static_cast<float>(rect.bottom) / static_cast<float>(texture.height);
  const float c = std::cos(p.rotation);
  const float s = std::sin(p.rotation);
  // Corner (x, y) of the source: scaled, turned about the centre, moved; the half pixel puts texel
  // edges on pixel edges.
  auto corner = [&](float x, float y, float u, float v) {
    // The centre is in scaled pixels, so scaling comes before the centre is subtracted.
    const float sx = x * p.scaleX - p.centreX;
    const float sy = y * p.scaleY - p.centreY;
    // With scale 1, centre (0,0), rotation 0 and position (10,20), corner (0,0) lands at (9.5,
    // 19.5).
    return ScreenVertex{sx * c - sy * s + p.centreX + p.positionX - 0.5f,
                        sx * s + sy * c + p.centreY + p.positionY - 0.5f,
                        0.0f, 1.0f, argb, u, v};
  };
  const ScreenVertex tl = corner(0, 0, u0, v0);
  const ScreenVertex tr = corner(w, 0, u1, v0);
  const ScreenVertex bl = corner(0, h, u0, v1);
  const ScreenVertex br = corner(w, h, u1, v1);
  // Triangles tl,tr,bl and bl,tr,br share the tr-bl diagonal and wind the same way.
  const ScreenVertex quad[6] = {tl, tr, bl, bl, tr, br};
  // The texture is set on every Draw, because consecutive sprites may use different textures.
  device_->SetTexture(texture.id);
  device_->DrawPrimitiveFromMemory(PrimitiveType::TriangleList, VertexFormat::Screen, quad, 2);
}

void HudSprite::End() {
  if (device_ == nullptr) return;
  device_->RestoreState(saved_);
  device_ = nullptr;
}
