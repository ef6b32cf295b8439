// Picks the decoder from the file's signature and keeps the file-size bound.
#include "platform/media/image_loader.h"

#include <cstring>
#include <system_error>

#include "base/bounded_file.h"
#include "platform/media/jpeg_decoder.h"
#include "platform/media/png_decoder.h"

namespace {
// Only the leading bytes are compared, and input shorter than a signature never matches it.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};

// Bytes of a picture file read first for its header: a PNG's stands in its first 33 bytes, and a JPEG's
// frame header follows its metadata segments, which rarely take this much.
constexpr std::size_t kImageHeadBytes = std::size_t{64} << 10;

enum class ImageKind { kPng, kJpeg, kUnknown };

// The two signatures differ in their first byte, so the order of the checks cannot change the
// result.
ImageKind KindOf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0) {
    return ImageKind::kPng;
  }
  if (bytes.size() >= sizeof kJpegSignature && std::memcmp(bytes.data(), kJpegSignature, sizeof kJpegSignature) == 0) {
    return ImageKind::kJpeg;
  }
  return ImageKind::kUnknown;
}

}  // namespace

// The image is reset before decoding and again on failure, so a decoder that fails after partly
// filling it still leaves an empty image.
bool DecodeImage(std::span<const std::uint8_t> bytes, Image& image, std::string& error) {
  image = Image{};
  bool ok = false;
  switch (KindOf(bytes)) {
    case ImageKind::kPng: ok = DecodePng(bytes, image, error); break;
    case ImageKind::kJpeg: ok = DecodeJpeg(bytes, image, error); break;
    case ImageKind::kUnknown: error = "not a PNG or JPEG image"; break;
  }
  if (!ok) image = Image{};
  return ok;
}

// Each side is checked before multiplying, so the product is at most 8192 × 8192 pixels. For
// example, 4096 × 4096 is exactly kMaxImagePixels and gives 67,108,864 bytes, while 8192 × 4096
// gives 0.
std::size_t DecodedImageBytes(std::span<const std::uint8_t> bytes) {
  int width = 0, height = 0;
  bool known = false;
  switch (KindOf(bytes)) {
    case ImageKind::kPng: known = ReadPngSize(bytes, width, height); break;
    case ImageKind::kJpeg: known = ReadJpegSize(bytes, width, height); break;
    case ImageKind::kUnknown: break;
  }
  if (!known || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return 0;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return pixels <= kMaxImagePixels ? pixels * 4 : 0;
}

// The file-size check comes first, so the full reread below stays within kMaxImageFileBytes. When
// the head read returns kOk, the head was the whole file, and a 0 from it is final. Otherwise the
// file is longer than 64 KiB and is reread whole only if its header was not found.
std::size_t DecodedImageFileBytes(const std::filesystem::path& path) {
  std::error_code code;
  const std::uintmax_t size = std::filesystem::file_size(path, code);
  if (code || size > kMaxImageFileBytes) return 0;  // not decoded either
  std::vector<std::uint8_t> bytes;
  const FileRead head = ReadFileBounded(path, kImageHeadBytes, bytes);
  if (head == FileRead::kCannotOpen) return 0;
  const std::size_t claimed = DecodedImageBytes(bytes);
  if (claimed != 0 || head == FileRead::kOk) return claimed;
  return ReadFileBounded(path, kMaxImageFileBytes, bytes) == FileRead::kOk ? DecodedImageBytes(bytes) : 0;
}

// On either failure `bytes` is cleared, so the caller never sees partial contents.
bool ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
  switch (ReadFileBounded(path, maxBytes, bytes)) {
    case FileRead::kOk: return true;
    case FileRead::kCannotOpen: error = "cannot open " + path.string(); break;
    case FileRead::kTooLarge: error = path.string() + " is too large"; break;
  }
  bytes.clear();
  return false;
}

// Decode errors get the file name in front, as in "wood.png: not a PNG or JPEG image". Read errors
// are not prefixed because they already carry the full path.
bool LoadImageFile(const std::filesystem::path& path, Image& image, std::string& error) {
  image = Image{};
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, kMaxImageFileBytes, bytes, error)) return false;
  if (!DecodeImage(bytes, image, error)) {
    error = path.filename().string() + ": " + error;
    return false;
  }
  return true;
}
