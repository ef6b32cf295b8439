/*
 * Draws text lines as cached textures: Draw turns each new line into a texture once and stamps the
 * current frame on every line it draws. EndFrame then releases lines left undrawn for kKeepFrames
 * frames and advances the frame. Release drops every texture at once.
 */
#include "platform/render/script_text_font.h"

#include "platform/render/hud_sprite.h"
#include "platform/render/text_line_image.h"

void ScriptTextFont::Draw(RenderDevice& device, int x, int y, std::uint32_t argb, std::string_view text) {
  // The cut comes before the lookup, so the cache key is exactly the text that the texture shows.
  text = text.substr(0, kMaxTextLineBytes);
  if (text.empty()) return;
  auto it = lines_.find(text);
  if (it == lines_.end()) {
    if (lines_.size() >= kMaxCachedLines) Evict(device, 1);
    // If every kept line was drawn in this frame, nothing can be evicted and this line is skipped,
    // not drawn.
    if (lines_.size() >= kMaxCachedLines) return;  // every kept line is still on the screen
    const Image image = RenderTextLine(text);
    Line line{device.CreateTexture(image), image.width, image.height, frame_};
    // A failed upload is not cached, so the next call for this text tries again.
    if (!line.texture) return;
    it = lines_.emplace(std::string(text), line).first;
  }
  it->second.lastFrame = frame_;
  HudSprite sprite;
  sprite.Begin(device);
  SpritePlacement placement;
  placement.positionX = static_cast<float>(x);
  placement.positionY = static_cast<float>(y);
  sprite.Draw({it->second.texture, it->second.width, it->second.height}, nullptr, placement, argb);
  sprite.End();
}

void ScriptTextFont::EndFrame(RenderDevice& device) {
  Evict(device, kKeepFrames);
  ++frame_;
}

void ScriptTextFont::Evict(RenderDevice& device, std::uint32_t age) {
  for (auto it = lines_.begin(); it != lines_.end();) {
    // With kKeepFrames 2, a line drawn in frame 5 survives EndFrame in frames 5 and 6, since the
    // ages are 0 and 1. It is released in frame 7, at age 2.
    if (frame_ - it->second.lastFrame >= age) {
      device.ReleaseTexture(it->second.texture);
      it = lines_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScriptTextFont::Release(RenderDevice& device) {
  for (auto& [text, line] : lines_) device.ReleaseTexture(line.texture);
  lines_.clear();
}
