// PNG encoding of a picture (8-bit RGBA) through libpng, into memory.
#pragma once

#include "assets/image.h"

#include <string>

namespace assets {

// The PNG file bytes of the picture; the same picture always gives the same bytes.
std::string EncodePng(const Image& image);

}  // namespace assets
