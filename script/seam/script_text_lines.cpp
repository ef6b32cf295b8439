#include "script/seam/script_text_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool InRange(int k) { return k >= 0 && k < ScriptTextLines::kLineCount; }

}  // namespace

std::string_view ScriptTextLines::Line(int k) const {
  if (!InRange(k)) return {};
  return lines[k].data();
}

void ScriptTextLines::ClearAll() {
  for (auto& line : lines) line[0] = '\0';
}

void ScriptTextLines::Clear(int k) {
  if (InRange(k)) lines[k][0] = '\0';
}

void ScriptTextLines::Append(int k, std::string_view text) {
  if (!InRange(k)) return;
  constexpr std::size_t kMaxText = kLineSize - 1;
  text = text.substr(0, std::min(text.size(), kMaxText));
  // A NUL inside the value would end the line early; the text up to it is what the line shows.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  auto& line = lines[k];
  const std::size_t used = std::strlen(line.data());
  if (text.empty() || used + text.size() > kMaxText) return;
  std::memcpy(line.data() + used, text.data(), text.size());
  line[used + text.size()] = '\0';
}

std::string FormatScriptNumber(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The largest double has 309 integer digits; with the sign, the point and two decimals 313 suffice.
  char buffer[320];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer, result.ptr);
}
