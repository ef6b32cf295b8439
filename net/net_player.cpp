// Player names and their colour suffix.
#include "net/net_player.h"

#include <cstdio>

#include "net/shown_text.h"

namespace {

// A colour suffix is '#' and six hexadecimal digits; names are cut to make room for it.
constexpr std::size_t kSuffixLength = 7;  // '#' and six hexadecimal digits

// True only for '#' and exactly six hexadecimal digits of either case, so '#12345', '#1234567' and
// '#12G456' all fail.
bool IsColourSuffix(std::string_view suffix) {
  if (suffix.size() != kSuffixLength || suffix[0] != '#') return false;
  for (char c : suffix.substr(1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

std::string FitPlayerName(std::string_view name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return std::string(name);
  const std::size_t hash = name.rfind('#');
  // Example: a 40-byte name ending in '#FF8000' with maxBytes 27 keeps the suffix whole and cuts
  // the user's part to 20 bytes. A limit below seven bytes, or a suffix that is not a colour,
  // falls back to a plain cut of the whole name.
  if (hash != std::string_view::npos && maxBytes >= kSuffixLength && IsColourSuffix(name.substr(hash))) {
    std::string fitted(CutUtf8(name.substr(0, hash), maxBytes - kSuffixLength));
    fitted += name.substr(hash);
    return fitted;
  }
  return std::string(CutUtf8(name, maxBytes));
}

SplitName SplitPlayerName(std::string_view name) {
  SplitName out;
  const std::size_t hash = name.rfind('#');
  if (hash == std::string_view::npos) {
    out.name = std::string(name);
    return out;
  }
  out.name = std::string(name.substr(0, hash));
  std::uint32_t colour = 0;
  std::size_t digits = 0;
  // Reads at most eight digits and stops at the first non-digit, so 'Ann#ff8000x' gives 0xFF8000,
  // while a bare 'Ann#' gives 0 rather than white.
  for (std::size_t i = hash + 1; i < name.size() && digits < 8; ++i, ++digits) {
    const char c = name[i];
    std::uint32_t v = 0;
    if (c >= '0' && c <= '9') v = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = static_cast<std::uint32_t>(c - 'A' + 10);
    else break;
    colour = colour << 4 | v;
  }
  out.colour = colour;
  return out;
}

std::string ColouredPlayerName(std::string_view userPart, std::uint32_t colour) {
  char suffix[16];
  // Only the low 24 bits are written, so the suffix is always seven bytes: 0x12345678 becomes
  // '#345678'.
  std::snprintf(suffix, sizeof suffix, "#%06X", colour & 0xFFFFFFu);
  std::string name(CutUtf8(userPart, kPlayerNameMax - kSuffixLength));
  return name + suffix;
}
