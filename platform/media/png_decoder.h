// PNG decoding through libpng's simplified reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/media/image.h"

bool DecodePng(std::span<const std::uint8_t> bytes, Image& image, std::string& error);

// The picture's size from its header (IHDR) alone, without decoding it; false when there is none.
bool ReadPngSize(std::span<const std::uint8_t> bytes, int& width, int& height);
