// The PNG and JPEG loader: pixels of pictures written here by Qt, and a clear failure for truncated,
// corrupt and oversized files.
#include "platform/media/image_loader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/jpeg_bytes.h"
#include "tests/support/scratch_path.h"

namespace {

std::vector<std::uint8_t> Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality));
  return {bytes.begin(), bytes.end()};
}

QImage Pattern() {
  QImage image(5, 3, QImage::Format_RGBA8888);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixelColor(x, y, QColor(x * 50, y * 100, 7, 255 - x * 40));
  return image;
}

TEST(ImageLoader, PngGivesTheExactPixels) {
  const QImage pattern = Pattern();
  Image image;
  std::string error;
  ASSERT_TRUE(DecodeImage(Encode(pattern, "PNG"), image, error)) << error;
  ASSERT_EQ(image.width, 5);
  ASSERT_EQ(image.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* p = &image.rgba[(y * 5 + x) * 4];
      const QColor c = pattern.pixelColor(x, y);
      EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}),
                (std::array<int, 4>{c.red(), c.green(), c.blue(), c.alpha()}))
          << x << "," << y;
    }
  }
}

TEST(ImageLoader, GreyPicturesBecomeOpaqueRgba) {
  QImage grey(4, 4, QImage::Format_Grayscale8);
  grey.fill(QColor(90, 90, 90));
  for (const char* format : {"PNG", "JPG"}) {
    SCOPED_TRACE(format);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(Encode(grey, format, 100), image, error)) << error;
    ASSERT_EQ(image.rgba.size(), 4u * 4 * 4);
    EXPECT_NEAR(image.rgba[0], 90, 2);
    EXPECT_EQ(image.rgba[0], image.rgba[1]);
    EXPECT_EQ(image.rgba[3], 255);
  }
}

TEST(ImageLoader, SixteenBitAndPalettePngsBecomeEightBitRgba) {
  const QImage pattern = Pattern();
  const QImage kinds[] = {pattern.convertToFormat(QImage::Format_RGBA64),
                          pattern.convertToFormat(QImage::Format_Indexed8)};
  for (const QImage& kind : kinds) {
    SCOPED_TRACE(kind.format());
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(Encode(kind, "PNG"), image, error)) << error;
    ASSERT_EQ(image.rgba.size(), 5u * 3 * 4);
    const QColor c = kind.pixelColor(4, 2);
    EXPECT_NEAR(image.rgba[(2 * 5 + 4) * 4 + 0], c.red(), 1);
    EXPECT_NEAR(image.rgba[(2 * 5 + 4) * 4 + 1], c.green(), 1);
    EXPECT_NEAR(image.rgba[(2 * 5 + 4) * 4 + 3], c.alpha(), 1);
  }
}

TEST(ImageLoader, JpegGivesTheColoursWithinItsLoss) {
  QImage solid(16, 8, QImage::Format_RGB32);
  solid.fill(QColor(200, 40, 120));
  Image image;
  std::string error;
  ASSERT_TRUE(DecodeImage(Encode(solid, "JPG", 100), image, error)) << error;
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 8);
  EXPECT_NEAR(image.rgba[0], 200, 3);
  EXPECT_NEAR(image.rgba[1], 40, 3);
  EXPECT_NEAR(image.rgba[2], 120, 3);
  EXPECT_EQ(image.rgba[3], 255);
}

// The PNG with a text chunk put before its IHDR (which must come first).
std::vector<std::uint8_t> WithChunkBeforeHeader(std::vector<std::uint8_t> png) {
  const std::uint8_t chunk[] = {0, 0, 0, 4, 't', 'E', 'X', 't', 'a', 0, 'b', 'c'};
  std::vector<std::uint8_t> moved(png.begin(), png.begin() + 8);
  moved.insert(moved.end(), std::begin(chunk), std::end(chunk));
  const auto crc = static_cast<std::uint32_t>(crc32(0, chunk + 4, 8));
  for (int i = 0; i < 4; ++i) moved.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
  moved.insert(moved.end(), png.begin() + 8, png.end());
  return moved;
}

// Rewrites a PNG's IHDR size and mends the chunk's CRC, so that only the size is wrong.
std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

template <typename T>
std::vector<T> FirstHalf(const std::vector<T>& v) {
  return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2)};
}

TEST(ImageLoader, BrokenFilesFailWithAReason) {
  QImage big(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) big.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
  const std::vector<std::uint8_t> png = Encode(big, "PNG");
  const std::vector<std::uint8_t> jpeg = Encode(big, "JPG", 90);
  std::vector<std::uint8_t> corruptPng = png;
  corruptPng[40] ^= 0xFF;  // inside the compressed pixel data; its CRC no longer matches
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "not a PNG or JPEG"},
      {"another format", {'B', 'M', 0, 0, 0, 0}, "not a PNG or JPEG"},
      {"PNG signature alone", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "bad PNG"},
      {"truncated PNG", FirstHalf(png), "bad PNG"},
      {"corrupt PNG", corruptPng, "bad PNG"},
      {"PNG wider than the bound", WithPngSize(png, 9000, 16), "too large"},
      {"PNG with too many pixels", WithPngSize(png, 8000, 8000), "too large"},
      {"JPEG marker alone", {0xFF, 0xD8, 0xFF}, "bad JPEG"},
      {"truncated JPEG", FirstHalf(jpeg), "ends before the picture"},
      {"JPEG cut in its header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 100), "ends before the picture"},
      // Stops where the data ends: no grey picture of 64 MiB is made for a file of a few hundred bytes.
      {"JPEG of 4096 x 4096 cut in its scan", CutInFirstScan(WithJpegSize(jpeg, 4096, 4096), 10), "ends before the picture"},
      {"PNG with a chunk before its header", WithChunkBeforeHeader(png), "header chunk"},
      {"JPEG taller than the bound", WithJpegSize(jpeg, 64, 9000), "too large"},
      {"JPEG with zero width", WithJpegSize(jpeg, 0, 64), "bad JPEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    image.width = 1;  // whatever was there is cleared
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, image, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(image.rgba.empty());
  }
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The JPEG with `count` comment segments of 60,000 bytes put after its start marker, so that its frame
// header (and its size) lies that far into the file.
std::vector<std::uint8_t> WithCommentsFirst(const std::vector<std::uint8_t>& jpeg, int count) {
  constexpr std::size_t kComment = 60000;
  std::vector<std::uint8_t> moved(jpeg.begin(), jpeg.begin() + 2);
  for (int i = 0; i < count; ++i) {
    const std::size_t length = kComment + 2;  // the segment's length counts its own two bytes
    moved.insert(moved.end(),
                 {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)});
    moved.insert(moved.end(), kComment, 'c');
  }
  moved.insert(moved.end(), jpeg.begin() + 2, jpeg.end());
  return moved;
}

// The size a picture file decodes to, read from its head: also where the header lies past the first
// read (long metadata before a JPEG's frame), and nothing for what would not be decoded.
TEST(ImageLoader, TheDecodedSizeOfAFileComesFromItsHeader) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(qRgb(20, 140, 60));
  const std::vector<std::uint8_t> png = Encode(picture, "PNG"), jpeg = Encode(picture, "JPG", 90);
  const std::vector<std::uint8_t> late = WithCommentsFirst(jpeg, 3);
  Image decoded;
  std::string error;
  ASSERT_TRUE(DecodeImage(late, decoded, error)) << error;  // a JPEG all the same
  const std::filesystem::path folder = ScratchPath("decoded_size");
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;  // none: no file
    std::size_t expected;
  } cases[] = {
      {"PNG", png, 64 * 48 * 4},
      {"JPEG", jpeg, 64 * 48 * 4},
      {"JPEG whose frame header lies 180,000 bytes in", late, 64 * 48 * 4},
      {"JPEG cut before its frame header", std::vector<std::uint8_t>(late.begin(), late.begin() + 120000), 0},
      {"PNG past the size bound", WithPngSize(png, 9000, 16), 0},
      {"another format", {'B', 'M', 0, 0, 0, 0}, 0},
      {"no file", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder / "picture";
    std::filesystem::remove(path);
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    EXPECT_EQ(DecodedImageFileBytes(path), c.expected);
  }
  // A file larger than an image file may be is not decoded, whatever its header says.
  const std::filesystem::path large = folder / "large.png";
  WriteBytes(large, png);
  std::filesystem::resize_file(large, kMaxImageFileBytes);
  EXPECT_EQ(DecodedImageFileBytes(large), 64u * 48 * 4);
  std::filesystem::resize_file(large, kMaxImageFileBytes + 1);
  EXPECT_EQ(DecodedImageFileBytes(large), 0u);
  std::filesystem::remove_all(folder);
}

TEST(ImageLoader, MissingFileFails) {
  Image image;
  std::string error;
  EXPECT_FALSE(LoadImageFile("/nonexistent/vantor/none.png", image, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
