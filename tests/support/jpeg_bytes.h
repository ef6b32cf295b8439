// Changes made to a baseline JPEG written by Qt, for tests of files that lie about their pictures.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

// `image` written as a baseline JPEG.
inline std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality = 90) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "JPG", quality));
  return {bytes.begin(), bytes.end()};
}

// Rewrites the frame size (the SOF0 marker).
inline std::vector<std::uint8_t> WithJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = width & 0xFF;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no SOF0 marker";
  return jpeg;
}

// The file cut `keep` bytes into its first scan: the whole header, a scrap of picture data, no end.
inline std::vector<std::uint8_t> CutInFirstScan(std::vector<std::uint8_t> jpeg, std::size_t keep) {
  for (std::size_t i = 2; i + 3 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      const std::size_t scanStart = i + 2 + (std::size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
      if (scanStart + keep < jpeg.size()) jpeg.resize(scanStart + keep);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no SOS marker";
  return jpeg;
}
