// Formatted-input reading over file text, locale-independent.
#include "model/text_scanner.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a number at the start of text; returns the bytes used (0: no number).
template <typename T>
std::size_t ParseNumber(std::string_view text, T& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // from_chars takes no '+' and its own '-' only once; the sign is handled here.
  if (i >= text.size() || text[i] == '-' || text[i] == '+') return 0;
  T parsed{};
  const char* first = text.data() + i;
  const auto result = std::from_chars(first, text.data() + text.size(), parsed, std::chars_format::general);
  if (result.ptr == first) return 0;
  if (result.ec == std::errc::result_out_of_range) {
    // The exponent's sign tells a number too small from one too large.
    const std::string_view digits(first, static_cast<std::size_t>(result.ptr - first));
    const auto e = digits.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    parsed = tiny ? T{0} : std::numeric_limits<T>::infinity();
  } else if (result.ec != std::errc()) {
    return 0;
  }
  value = negative ? -parsed : parsed;
  return static_cast<std::size_t>(result.ptr - text.data());
}

// Reads a number after optional white space from `position` on and moves past it; without a number
// the position stays where it was.
template <typename T>
bool ScanNumber(std::string_view text, std::size_t& position, T& value) {
  std::size_t at = position;
  while (at < text.size() && IsSpace(text[at])) ++at;
  const std::size_t used = ParseNumber(text.substr(at), value);
  if (used > 0) position = at + used;
  return used > 0;
}

}  // namespace

void TextScanner::SkipSpace() {
  while (position_ < text_.size() && IsSpace(text_[position_])) ++position_;
}

bool TextScanner::Float(float& value) { return ScanNumber(text_, position_, value); }

bool TextScanner::Double(double& value) { return ScanNumber(text_, position_, value); }

bool TextScanner::Int(int& value) {
  const std::size_t start = position_;
  SkipSpace();
  std::size_t i = position_;
  bool negative = false;
  if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) negative = text_[i++] == '-';
  if (i >= text_.size() || !IsDigit(text_[i])) {
    position_ = start;
    return false;
  }
  long long magnitude = 0;
  for (; i < text_.size() && IsDigit(text_[i]); ++i) {
    magnitude = magnitude * 10 + (text_[i] - '0');
    if (magnitude > (1LL << 40)) magnitude = 1LL << 40;  // far beyond int; saturated below
  }
  const long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int>::max()) {
    value = std::numeric_limits<int>::max();
  } else if (signedValue < std::numeric_limits<int>::min()) {
    value = std::numeric_limits<int>::min();
  } else {
    value = static_cast<int>(signedValue);
  }
  position_ = i;
  return true;
}

bool TextScanner::Literal(char c) {
  if (position_ >= text_.size() || text_[position_] != c) return false;
  ++position_;
  return true;
}

bool TextScanner::Word(std::string& word, std::size_t maxLength) {
  SkipSpace();
  if (AtEnd()) return false;
  word.clear();
  for (; position_ < text_.size() && !IsSpace(text_[position_]); ++position_)
    if (word.size() < maxLength) word.push_back(text_[position_]);
  return true;
}

bool TextScanner::SkipPast(char c) {
  const std::size_t found = text_.find(c, position_);
  if (found == std::string_view::npos) {
    position_ = text_.size();
    return false;
  }
  position_ = found + 1;
  return true;
}

bool TextScanner::ReadUntil(char c, std::string& text, std::size_t maxLength) {
  text.clear();
  for (; position_ < text_.size(); ++position_) {
    if (text_[position_] == c) {
      ++position_;
      return true;
    }
    if (text.size() < maxLength) text.push_back(text_[position_]);
  }
  return false;
}

void TextScanner::ReadLine(std::string& line, std::size_t maxLength) {
  ReadUntil('\n', line, maxLength);
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::string FormatLogFloat(float value) {
  constexpr int kField = 50;
  char buffer[128];  // the fixed form of the largest float with 30 decimals needs about 70
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 30);
  std::string text(buffer, result.ptr);
  float back = 0.0f;
  TextScanner scanner(text);
  if (!scanner.Float(back) || std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(value)) {
    // Too small for 30 decimals (or not a number): the shortest form that reads back exactly.
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.assign(buffer, result.ptr);
  }
  if (text.size() < kField) text.insert(0, kField - text.size(), ' ');
  return text;
}
