// JPEG decoding through libjpeg.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/media/image.h"

bool DecodeJpeg(std::span<const std::uint8_t> bytes, Image& image, std::string& error);
