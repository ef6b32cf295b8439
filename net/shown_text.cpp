// One-line UTF-8 for text from the network.
#include "net/shown_text.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool BreaksLine(std::uint32_t c) {
  return c < 0x20 || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// The length of the sequence that `lead` begins and the range of its second byte; 0 for a byte that
// begins none (a continuation byte, an overlong lead, or one past U+10FFFF).
struct Lead {
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
};

Lead ReadLead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

}  // namespace

std::string OneLineText(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      shown += BreaksLine(lead) ? ' ' : static_cast<char>(lead);
      ++i;
      continue;
    }
    const Lead form = ReadLead(lead);
    // The longest well-formed start of a sequence counts as one invalid character.
    std::size_t k = 1;
    std::uint32_t c = lead & (0xFFu >> (form.length + 1));
    for (; form.length != 0 && k < form.length && i + k < bytes.size(); ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      const unsigned char low = k == 1 ? form.low : 0x80, high = k == 1 ? form.high : 0xBF;
      if (next < low || next > high) break;
      c = c << 6 | (next & 0x3Fu);
    }
    if (form.length == 0 || k < form.length) {
      shown += kReplacement;
    } else if (BreaksLine(c)) {
      shown += ' ';
    } else {
      shown.append(bytes.substr(i, k));
    }
    i += k;
  }
  return shown;
}
