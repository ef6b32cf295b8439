// Feeds arbitrary bytes to the PNG and JPEG decoders and checks the picture they give, and that the
// size read from the header alone (what a mesh load charges to the picture budget) is its size.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/media/image_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Image image;
  std::string error;
  const std::span<const std::uint8_t> bytes(data, size);
  if (DecodeImage(bytes, image, error)) {
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4 ||
        DecodedImageBytes(bytes) != image.rgba.size()) {
      std::abort();
    }
  } else if (error.empty() || !image.rgba.empty()) {
    std::abort();
  }
  return 0;
}
