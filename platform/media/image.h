// A decoded picture: 8-bit RGBA rows, top row first, as the texture uploads and the glyph atlas use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes: red, green, blue, alpha

  bool Empty() const { return width == 0 || height == 0; }
};

// Bounds on what an image file may ask of us; beyond them the file is refused before decoding.
constexpr std::size_t kMaxImageFileBytes = 32u << 20;  // bytes of the file itself
constexpr int kMaxImageSide = 8192;                    // pixels, the largest texture side we upload
constexpr std::size_t kMaxImagePixels = 16u << 20;     // width * height (64 MiB of RGBA)
