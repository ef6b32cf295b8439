// A cursor over file text that reads the way the C library's formatted input does: numbers skip the
// white space before them, a literal must be the very next byte, and a conversion that finds no number
// leaves its field and the position as they were. It never reads past the text, so a truncated or
// malformed file ends a reader's loop instead of hanging it. Numbers are read in the "C" locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  std::size_t Position() const { return position_; }

  // Skips blanks, tabs and line ends.
  void SkipSpace();
  // "%f": a decimal or scientific number, "inf" or "nan", with an optional sign; false (nothing
  // written, nothing consumed) when there is none. Out of range gives the infinity or zero of its sign.
  bool Float(float& value);
  // The same number read as a double (a version number compared with a decimal constant).
  bool Double(double& value);
  // "%d": optional sign and digits, saturated at the limits of int.
  bool Int(int& value);
  // A literal byte of a format: matches only when it is the very next byte.
  bool Literal(char c);
  // "%s": skips white space, then the bytes up to the next white space; at most maxLength kept, the
  // rest of the word skipped. False at the end of the text.
  bool Word(std::string& word, std::size_t maxLength);
  // Skips bytes up to and including c; false when the text ends first (then the position is the end).
  bool SkipPast(char c);
  // The bytes up to c (c consumed, not stored); at most maxLength kept. False when the text ends first.
  bool ReadUntil(char c, std::string& text, std::size_t maxLength);
  // The rest of the current line without its line end (LF or CR LF); at most maxLength kept.
  void ReadLine(std::string& line, std::size_t maxLength);

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The shortest form of value that TextScanner::Float reads back as the same bits when the fixed form
// with 30 decimals would not; otherwise that fixed form. Right-aligned in a field of 50 characters.
std::string FormatLogFloat(float value);
