// Reading PNG and JPEG files into RGBA images: the texture loader of meshes and the HUD.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/media/image.h"

// Decodes a PNG or JPEG held in memory (the kind is taken from its first bytes, not from a file name).
// On failure `image` is left empty and `error` says why; nothing is thrown.
bool DecodeImage(std::span<const std::uint8_t> bytes, Image& image, std::string& error);

// The bytes of RGBA that the PNG or JPEG in `bytes` decodes to, read from its header alone; 0 when the
// header cannot be read or the picture is beyond the bounds of image.h (DecodeImage refuses those).
std::size_t DecodedImageBytes(std::span<const std::uint8_t> bytes);

// The same for the picture file at `path`, read no further than its header needs: the first 64 KiB,
// and the whole file (within kMaxImageFileBytes) only when they do not hold it (a JPEG's frame header
// may follow long metadata). 0 also when the file cannot be read or is larger than kMaxImageFileBytes
// (LoadImageFile refuses those).
std::size_t DecodedImageFileBytes(const std::filesystem::path& path);

// Reads and decodes a file; files above kMaxImageFileBytes are refused.
bool LoadImageFile(const std::filesystem::path& path, Image& image, std::string& error);

// Reads a whole file of at most `maxBytes` bytes; false with `error` set when it cannot.
bool ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& error);
