// The font of the scripts' text lines: a 12-pixel bold fixed-pitch font that shows any UTF-8, drawn
// whole line by line. Each distinct line becomes a texture once and is kept while frames keep drawing
// it, so a line that stays on the screen costs one textured quad per copy.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/render/render_device.h"

class ScriptTextFont {
 public:
  // Lines kept at most; the HUD shows 50 lines, each in one text.
  static constexpr std::size_t kMaxCachedLines = 128;
  // A line not drawn for this many frames is released.
  static constexpr std::uint32_t kKeepFrames = 2;

  // Draws `text` (cut to 255 bytes) with its top-left corner at whole pixels (x, y) in `argb`. Nothing
  // for an empty text. Needs a QGuiApplication.
  void Draw(RenderDevice& device, int x, int y, std::uint32_t argb, std::string_view text);
  // Releases the lines not drawn since the frame before; call once per frame.
  void EndFrame(RenderDevice& device);
  // Releases every texture (device-object invalidation).
  void Release(RenderDevice& device);
  std::size_t CachedLines() const { return lines_.size(); }

 private:
  // Releases the lines not drawn in the last `age` frames.
  void Evict(RenderDevice& device, std::uint32_t age);

  struct Line {
    TextureId texture;
    int width = 0;
    int height = 0;
    std::uint32_t lastFrame = 0;
  };
  std::map<std::string, Line, std::less<>> lines_;
  std::uint32_t frame_ = 0;
};
