// Feeds arbitrary bytes to the PNG and JPEG decoders and checks the picture they give.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/media/image_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Image image;
  std::string error;
  if (DecodeImage(std::span<const std::uint8_t>(data, size), image, error)) {
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
      std::abort();
    }
  } else if (error.empty() || !image.rgba.empty()) {
    std::abort();
  }
  return 0;
}
