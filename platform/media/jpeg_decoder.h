// JPEG decoding through libjpeg.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/media/image.h"

bool DecodeJpeg(std::span<const std::uint8_t> bytes, Image& image, std::string& error);

// The picture's size from its header alone, without decoding it; false when the header is bad.
bool ReadJpegSize(std::span<const std::uint8_t> bytes, int& width, int& height);
