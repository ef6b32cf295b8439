// The HUD's text on the device: the application's two texture fonts and the script text font.
#pragma once

#include "app/draw/hud.h"
#include "platform/render/render_device.h"
#include "platform/render/script_text_font.h"
#include "platform/render/texture_font.h"

// Holds references to the device and the fonts, so each of them must outlive this object; the
// atlas ids are kept by value.
class DeviceHudText : public HudText {
 public:
  DeviceHudText(RenderDevice& device, const CTextureFont& small, TextureId smallAtlas, const CTextureFont& large,
                TextureId largeAtlas, ScriptTextFont& script)
      : device_(device), small_(small), smallAtlas_(smallAtlas), large_(large), largeAtlas_(largeAtlas),
        script_(script) {}

  TextSize Measure(HudFont font, std::string_view text) override;
  void Draw(HudFont font, float x, float y, std::uint32_t argb, std::string_view text) override;

 private:
  RenderDevice& device_;
  // Each texture font is paired with the atlas passed next to it in the constructor, and Draw
  // always hands the two over together.
  const CTextureFont& small_;
  TextureId smallAtlas_;
  const CTextureFont& large_;
  TextureId largeAtlas_;
  ScriptTextFont& script_;
};
