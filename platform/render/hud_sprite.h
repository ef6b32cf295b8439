// HudSprite: 2-D pictures on the screen, as the HUD draws its dials, needles and plates. Between Begin
// and End every Draw is a textured quad in screen pixels, scaled, turned about a centre and moved; End
// leaves the device in the state Begin found it in.
#pragma once

#include <cstdint>

#include "platform/render/render_device.h"

// A texture with the size of the picture it holds, in pixels.
struct SpriteTexture {
  TextureId id;
  int width = 0;
  int height = 0;
};

// Part of a texture in pixels: left, top, right, bottom.
struct SpriteRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// How one sprite is placed: the picture (or its source rectangle) is scaled about its top-left corner,
// turned by `rotation` radians about `centre` (pixels, after scaling; clockwise on screen for positive
// angles), then moved so that its top-left corner lands at `position`.
struct SpritePlacement {
  float positionX = 0.0f;
  float positionY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float centreX = 0.0f;
  float centreY = 0.0f;
  float rotation = 0.0f;
};

class HudSprite {
 public:
  // Saves the device's state and sets the sprite state: blending by alpha, no depth test, no culling,
  // no fog, linear filtering, clamped addressing.
  void Begin(RenderDevice& device);
  // One textured quad in `argb` (which multiplies the picture); the whole picture when `source` is
  // null. Nothing outside Begin and End, and nothing for a missing texture.
  void Draw(const SpriteTexture& texture, const SpriteRect* source, const SpritePlacement& placement,
            std::uint32_t argb);
  // Restores the state Begin saved.
  void End();

 private:
  RenderDevice* device_ = nullptr;
  DeviceState saved_;
};
