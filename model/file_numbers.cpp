// Locale-independent number text for model files.
#include "model/file_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<float> ParseLeadingFloat(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // from_chars takes no sign of its own for '+' and would read "inf" and "nan": accept digits only.
  const bool digitNext = i < text.size() && IsDigit(text[i]);
  const bool pointDigit = i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]);
  if (!digitNext && !pointDigit) return std::nullopt;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the sign of the exponent decides which.
    const std::string_view digits = text.substr(i);
    const auto e = digits.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return std::nullopt;
  }
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) value = kMax;
  const float magnitude = static_cast<float>(value);
  return negative ? -magnitude : magnitude;
}

std::optional<int> ParseLeadingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 1LL << 40) value = 1LL << 40;  // far beyond int; saturated below
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::string FormatFileFloat(float value) {
  if (std::isnan(value)) value = 0.0f;
  if (std::isinf(value)) value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  char buffer[128];  // the longest fixed form of a float (the smallest subnormal) is about 50 digits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}
