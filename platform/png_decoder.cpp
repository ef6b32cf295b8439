// PNG through libpng's simplified reader: it keeps libpng's longjmp error handling inside libpng, so
// no jump crosses our frames; we check the size before any pixel memory is taken.
#include "platform/png_decoder.h"

#include <png.h>

#include <string>

bool DecodePng(std::span<const std::uint8_t> bytes, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("bad PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide ||
      static_cast<std::size_t>(png.width) * png.height > kMaxImagePixels) {
    error = "PNG image too large (" + std::to_string(png.width) + " x " + std::to_string(png.height) + ")";
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("bad PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba = std::move(pixels);
  return true;
}
