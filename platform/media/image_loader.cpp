// Picks the decoder from the file's signature and keeps the file-size bound.
#include "platform/media/image_loader.h"

#include <cstring>
#include <fstream>

#include "platform/media/jpeg_decoder.h"
#include "platform/media/png_decoder.h"

namespace {
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};
}  // namespace

bool DecodeImage(std::span<const std::uint8_t> bytes, Image& image, std::string& error) {
  image = Image{};
  bool ok = false;
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0) {
    ok = DecodePng(bytes, image, error);
  } else if (bytes.size() >= sizeof kJpegSignature &&
             std::memcmp(bytes.data(), kJpegSignature, sizeof kJpegSignature) == 0) {
    ok = DecodeJpeg(bytes, image, error);
  } else {
    error = "not a PNG or JPEG image";
  }
  if (!ok) image = Image{};
  return ok;
}

bool ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
  bytes.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot read " + path.string();
    return false;
  }
  if (static_cast<std::uintmax_t>(size) > maxBytes) {
    error = path.string() + " is too large";
    return false;
  }
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    bytes.clear();
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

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
