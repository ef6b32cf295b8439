// Cutting UTF-8 text to a size without splitting a character in two.
#pragma once

#include <cstddef>
#include <string_view>

// True for a byte that continues a UTF-8 character (never the first byte of one).
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a UTF-8 character boundary.
constexpr std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && IsUtf8Continuation(text[end])) --end;
  return text.substr(0, end);
}
