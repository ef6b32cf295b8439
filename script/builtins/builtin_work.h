// What the built-ins that do much work in one call charge to the calling script's budget, in steps of
// about an instruction's time each, so that a loop of such calls ends like any other loop.
#pragma once

#include <cstdint>
#include <filesystem>

// A chip reset, joined or written.
inline constexpr std::int64_t kBuiltinStepsPerChip = 64;
// A chip built anew from the model file.
inline constexpr std::int64_t kBuiltinStepsPerChipBuilt = 512;
// A byte of a model or land file read and built.
inline constexpr std::int64_t kBuiltinStepsPerFileByte = 2;
// A pixel of a picture a land names, decoded and made a texture.
inline constexpr std::int64_t kBuiltinStepsPerPicturePixel = 1;
// A file written and flushed to the disk.
inline constexpr std::int64_t kBuiltinStepsPerFileWrite = 100'000;
// Work handed to the frame's thread, charged by what it costs there (a few milliseconds for a camera
// update with its sky drawn on a software renderer, tens of microseconds for a menu refresh, a land
// load besides its bytes and pictures from opening the file to putting the land in place), so that a
// loop of hand-overs ends by its count, far below the processor-time limit.
inline constexpr std::int64_t kBuiltinStepsPerCameraUpdate = 200'000;
inline constexpr std::int64_t kBuiltinStepsPerMenuRefresh = 20'000;
inline constexpr std::int64_t kBuiltinStepsPerLandLoad = 100'000;
// A line drawn (a draw call of its own).
inline constexpr std::int64_t kBuiltinStepsPerLine = 64;
// A value written into a text line.
inline constexpr std::int64_t kBuiltinStepsPerTextValue = 16;
// Bytes of a text value read for one step (a text is read as a number first, to its end).
inline constexpr std::int64_t kBuiltinTextBytesPerStep = 2;

// The size of a file in bytes, 0 when it cannot be read.
std::int64_t BuiltinFileBytes(const std::filesystem::path& file);
