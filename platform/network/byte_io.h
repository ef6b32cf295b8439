// Little-endian reading and writing of network messages. The reader never reads past the bytes it was
// given: a read beyond the end fails, leaves the output untouched and marks the reader failed, so a
// parser can read a whole record and check once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Remaining() const { return failed_ ? 0 : size_ - pos_; }
  bool Failed() const { return failed_; }

  bool U8(std::uint8_t& out) { return Read(&out, 1); }
  bool U16(std::uint16_t& out) { return ReadLe(out); }
  bool U32(std::uint32_t& out) { return ReadLe(out); }
  bool U64(std::uint64_t& out) { return ReadLe(out); }
  // `count` raw bytes.
  bool Bytes(void* out, std::size_t count) { return Read(out, count); }
  // A text preceded by its length in one byte.
  bool ShortText(std::string& out) {
    std::uint8_t length = 0;
    if (!U8(length) || !Fits(length)) return Fail();
    out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return true;
  }

 private:
  bool Fits(std::size_t count) const { return !failed_ && count <= size_ - pos_; }
  bool Fail() {
    failed_ = true;
    return false;
  }
  bool Read(void* out, std::size_t count) {
    if (!Fits(count)) return Fail();
    if (count > 0) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  template <typename T>
  bool ReadLe(T& out) {
    if (!Fits(sizeof(T))) return Fail();
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(data_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    out = value;
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

class ByteWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) { WriteLe(v); }
  void U32(std::uint32_t v) { WriteLe(v); }
  void U64(std::uint64_t v) { WriteLe(v); }
  void Bytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
  }
  // At most 255 bytes of the text, preceded by the length.
  void ShortText(std::string_view text) {
    const std::size_t length = text.size() < 255 ? text.size() : 255;
    U8(static_cast<std::uint8_t>(length));
    Bytes(text.data(), length);
  }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }

 private:
  template <typename T>
  void WriteLe(T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// Fixed-offset access into a buffer whose size the caller has checked.
inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
