// Text and sprites on the screen: the texture font's glyph batches, the sprite quads, the script text
// font's line cache, and that each leaves the device's state as it found it.
#include "platform/render/hud_sprite.h"
#include "platform/render/script_text_font.h"
#include "platform/render/texture_font_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/recording_device.h"
#include "tests/platform/qt_application.h"

namespace {

class ScreenDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // A state far from the defaults, so that a pass that forgets to restore something shows.
  void Disturb() {
    device.SetFlag(RenderFlag::Fog, true);
    device.SetFlag(RenderFlag::DepthTest, true);
    device.SetFlag(RenderFlag::AlphaBlend, false);
    device.SetCullMode(CullMode::Clockwise);
    device.SetBlendFunc(BlendFactor::One, BlendFactor::One);
    device.SetAlphaTest(CompareFunc::Less, 3);
    device.SetAmbient(0x12345678);
    TextureStage stage;
    stage.addressU = TextureAddress::Wrap;
    device.SetTextureStage(stage);
    device.SetTexture(TextureId{99});
  }

  std::vector<ScreenVertex> Vertices(const RecordingDevice::Draw& d) {
    std::vector<ScreenVertex> v(d.vertexBytes.size() / sizeof(ScreenVertex));
    std::memcpy(v.data(), d.vertexBytes.data(), d.vertexBytes.size());
    return v;
  }

  RecordingDevice device;
};

TEST_F(ScreenDrawing, TextGoesOutInBatchesOfFiftyGlyphsAndRestoresTheState) {
  CTextureFont font("Arial", 9, CTextureFont::kBold);
  ASSERT_TRUE(font.CreateDeviceObjects(4096));
  const TextureId atlas = device.CreateTexture(font.Atlas());
  Disturb();
  const DeviceState before = device.SaveState();
  const std::size_t first = device.Draws().size();
  ASSERT_TRUE(DrawFontText(device, font, atlas, 10.0f, 20.0f, 0xFF00FF00, std::string(120, 'A')));
  EXPECT_EQ(device.SaveState(), before);
  ASSERT_EQ(device.Draws().size() - first, 3u);
  EXPECT_EQ(device.Draws()[first].primitiveCount, 100);
  EXPECT_EQ(device.Draws()[first + 2].primitiveCount, 40);
  const RecordingDevice::Draw& d = device.Draws()[first];
  EXPECT_EQ(d.texture, atlas);
  EXPECT_TRUE(d.state.flags[static_cast<int>(RenderFlag::AlphaBlend)]);
  EXPECT_FALSE(d.state.flags[static_cast<int>(RenderFlag::DepthTest)]);
  EXPECT_FALSE(d.state.flags[static_cast<int>(RenderFlag::Fog)]);
  EXPECT_EQ(d.state.alphaReference, 8);
  const std::vector<ScreenVertex> v = Vertices(d);
  EXPECT_FLOAT_EQ(v[0].x, 9.5f);
  EXPECT_FLOAT_EQ(v[0].y, 19.5f);
  EXPECT_EQ(v[0].color, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(v[0].z, 0.9f);
  // Without the atlas nothing is drawn.
  EXPECT_FALSE(DrawFontText(device, font, TextureId{}, 0, 0, 0xFFFFFFFF, "x"));
}

TEST_F(ScreenDrawing, SpritesAreScaledTurnedAboutTheirCentreAndMoved) {
  Image image;
  image.width = 64;
  image.height = 32;
  image.rgba.assign(64 * 32 * 4, 255);
  const SpriteTexture texture{device.CreateTexture(image), 64, 32};
  Disturb();
  const DeviceState before = device.SaveState();
  HudSprite sprite;
  sprite.Begin(device);
  SpritePlacement p;
  p.positionX = 100;
  p.positionY = 50;
  p.scaleX = p.scaleY = 0.5f;
  p.centreX = 16;
  p.centreY = 8;
  p.rotation = 3.1415927f / 2.0f;  // a quarter turn, clockwise on the screen
  const SpriteRect source{32, 0, 64, 32};
  sprite.Draw(texture, &source, p, 0x80FFFFFF);
  sprite.Draw(SpriteTexture{}, nullptr, p, 0xFFFFFFFF);  // no texture: nothing
  sprite.End();
  EXPECT_EQ(device.SaveState(), before);
  ASSERT_FALSE(device.Draws().empty());
  const RecordingDevice::Draw& d = device.Draws().back();
  EXPECT_EQ(d.state.cull, CullMode::None);
  EXPECT_FALSE(d.state.flags[static_cast<int>(RenderFlag::DepthTest)]);
  const std::vector<ScreenVertex> v = Vertices(d);
  ASSERT_EQ(v.size(), 6u);
  // The top-left corner (0, 0) scaled stays at 0, turns about (16, 8) to (24, -8), moves by (100, 50).
  EXPECT_NEAR(v[0].x, 124.0f - 0.5f, 1e-4f);
  EXPECT_NEAR(v[0].y, 42.0f - 0.5f, 1e-4f);
  // The top-right corner (16, 0) goes to (24, 8).
  EXPECT_NEAR(v[1].x, 124.0f - 0.5f, 1e-4f);
  EXPECT_NEAR(v[1].y, 58.0f - 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);
  EXPECT_FLOAT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[0].color, 0x80FFFFFFu);
  // A Draw outside Begin and End draws nothing.
  const std::size_t count = device.Draws().size();
  sprite.Draw(texture, nullptr, p, 0xFFFFFFFF);
  EXPECT_EQ(device.Draws().size(), count);
}

TEST_F(ScreenDrawing, ScriptLinesAreCachedWhileShownAndReleasedAfter) {
  ScriptTextFont font;
  const int live = device.LiveTextures();
  Disturb();
  const DeviceState before = device.SaveState();
  font.Draw(device, 3, 4, 0xFF000000, "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
  font.Draw(device, 4, 4, 0xFF000000, "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
  font.Draw(device, 0, 0, 0xFF000000, "");
  EXPECT_EQ(device.SaveState(), before);
  EXPECT_EQ(font.CachedLines(), 1u);
  EXPECT_EQ(device.LiveTextures(), live + 1);
  font.EndFrame(device);
  font.EndFrame(device);
  EXPECT_EQ(font.CachedLines(), 1u);  // kept for a frame without it
  font.EndFrame(device);
  EXPECT_EQ(font.CachedLines(), 0u);
  EXPECT_EQ(device.LiveTextures(), live);
  // Many distinct lines in one frame stay within the cache's bound.
  for (int i = 0; i < 300; ++i) font.Draw(device, 0, 0, 0xFF000000, "line " + std::to_string(i));
  EXPECT_LE(font.CachedLines(), ScriptTextFont::kMaxCachedLines);
  font.Release(device);
  EXPECT_EQ(device.LiveTextures(), live);
}

}  // namespace
