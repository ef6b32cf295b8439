// Writes small binary X files for the tests: each call appends one token of the binary form.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Builds an X file's bytes in memory, little-endian. The constructor writes the header text first,
// and every writer returns *this so tokens chain.
class BinaryXWriter {
 public:
  BinaryXWriter() { Raw("xof 0303bin 0032"); }

  // A name token carries its length as a dword and then the raw characters, with no terminator.
  BinaryXWriter& Name(const std::string& name) { return Word(1).Dword(static_cast<std::uint32_t>(name.size())).Raw(name); }
  BinaryXWriter& String(const std::string& text) {
    return Word(2).Dword(static_cast<std::uint32_t>(text.size())).Raw(text).Word(20);
  }
  BinaryXWriter& Ints(std::initializer_list<std::uint32_t> values) {
    Word(6).Dword(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t v : values) Dword(v);
    return *this;
  }
  // Each float's bit pattern is copied with memcpy and written as a 32-bit dword.
  BinaryXWriter& Floats(std::initializer_list<float> values) {
    Word(7).Dword(static_cast<std::uint32_t>(values.size()));
    for (float v : values) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      Dword(bits);
    }
    return *this;
  }
  BinaryXWriter& Open() { return Word(10); }
  BinaryXWriter& Close() { return Word(11); }
  // An object head: type name, optional object name, opening brace.
  BinaryXWriter& Object(const std::string& type, const std::string& name = "") {
    // The object name is written only when one is given, so an anonymous object goes straight from
    // its type to the brace.
    Name(type);
    if (!name.empty()) Name(name);
    return Open();
  }
  // Writes the low byte first: 0x1234 becomes 34 12.
  BinaryXWriter& Word(std::uint16_t v) { return Byte(v & 0xFF).Byte(v >> 8); }
  // Writes two little-endian words, low word first: 0x12345678 becomes 78 56 34 12.
  BinaryXWriter& Dword(std::uint32_t v) { return Word(v & 0xFFFF).Word(static_cast<std::uint16_t>(v >> 16)); }
  BinaryXWriter& Raw(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }

  // The bytes are left public so tests can read the finished file.
  std::vector<std::uint8_t> bytes;

 private:
  BinaryXWriter& Byte(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
};
