// The token stream of a DirectX X file, in its text ("txt ") and binary ("bin ") forms: names,
// strings, numbers, GUIDs and braces. Separators (',' and ';') carry no meaning once the reader knows
// the layout of each object, so they are skipped here. Every length is checked against the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class XTokenKind { End, Name, String, Integer, Float, Guid, OpenBrace, CloseBrace, Other };

struct XToken {
  XTokenKind kind = XTokenKind::End;
  std::string text;        // a name or string; the literal of a text number
  std::uint32_t integer = 0;  // binary integers
  float number = 0.0f;     // binary floats
};

class XTokenizer {
 public:
  // Reads the 16-byte header; false with `error` for anything but an uncompressed text or binary file
  // with 32- or 64-bit floats.
  bool Open(std::span<const std::uint8_t> bytes, std::string& error);

  // The next token; an End token at the end of the data. A malformed token sets `error` and returns false.
  bool Next(XToken& token, std::string& error);

  bool Binary() const { return binary_; }

 private:
  bool NextText(XToken& token, std::string& error);
  bool NextBinary(XToken& token, std::string& error);
  bool ReadWord(std::uint16_t& value);
  bool ReadDword(std::uint32_t& value);

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool binary_ = false;
  bool doubles_ = false;
  // The rest of a binary integer or float list being handed out one number at a time.
  std::uint32_t listLeft_ = 0;
  bool listIsFloat_ = false;
};
