// Locale-free number texts of the editor.
#include "editor/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vte {

namespace {

// Converts between doubles and text with to_chars and from_chars, so the C locale plays no part.
// FormatNumber clamps to the simulator's float range and rewrites a 15-digit scientific text as a
// plain decimal. FormatShownNumber and FormatStoredNumber print for the panels and for files.
// ValNumber copies only the accepted start of a text before parsing it.
constexpr double kLargest = 3.4028235e38;  // the simulator reads 32-bit floats
constexpr double kSmallest = 1e-45;        // below the smallest 32-bit denormal

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatNumber(double value) {
  // NaN becomes 0 and an infinity becomes the largest float value of the same sign.
  if (!std::isfinite(value)) value = std::isnan(value) ? 0.0 : std::copysign(kLargest, value);
  if (std::fabs(value) > kLargest) value = std::copysign(kLargest, value);
  // Magnitudes below a float denormal print as 0: 1e-50 gives "0".
  if (std::fabs(value) < kSmallest) return "0";
  // 15 significant digits in scientific form, then laid out as a plain decimal.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const bool negative = text.front() == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (IsDigit(c)) digits += c;
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") return "0";

  std::string out = negative ? "-" : "";
  // For 1234.5 the scientific text is "1.23450000000000e+03", whose digits trim to "12345" with
  // exponent 3, so the point goes after 4 digits: "1234.5".
  const int pointAfter = exponent + 1;  // digits before the decimal point
  // 0.00125 has exponent -3 and pointAfter -2, giving "0." then two zeros then "125".
  if (pointAfter <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-pointAfter), '0');
    out += digits;
  } else if (static_cast<std::size_t>(pointAfter) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(pointAfter) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(pointAfter));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(pointAfter));
  }
  return out;
}

std::string FormatShownNumber(double value) {
  if (!std::isfinite(value) || value == 0.0) return "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

std::string FormatStoredNumber(double value) {
  if (!std::isfinite(value)) value = 0.0;
  // -0.0 compares equal to 0.0, so this assignment turns it into +0.
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double ValNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool anyDigit = false;
  while (i < text.size() && IsDigit(text[i])) number += text[i++], anyDigit = true;
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && IsDigit(text[i])) number += text[i++], anyDigit = true;
  }
  if (!anyDigit) return 0.0;
  // An exponent is kept only when digits follow it, so "5e" and "5E+" read as 5; at most 10
  // exponent digits are copied, and an exponent too large makes from_chars fail, which gives 0.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
    bool expDigit = false;
    while (j < text.size() && IsDigit(text[j]) && exponent.size() < 12) exponent += text[j++], expDigit = true;
    if (expDigit) number += exponent;
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  // A parsed -0 is returned as +0.
  return value == 0.0 ? 0.0 : value;
}

}  // namespace vte
