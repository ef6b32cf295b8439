// The SCRIPT block's character and token reader.
#include "script/block/script_block_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace {
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int HexDigit(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Keep(ScriptBlockRun& run, int c) {
  if (static_cast<int>(run.tokenText.size()) < kScriptTokenLength) run.tokenText.push_back(static_cast<char>(c));
}

// Decimal digits and points: the longest prefix that reads as a number, as "%lf" would take it
// ("1.2.3" is 1.2). Too many digits for a double read as infinity.
double DecimalValue(const std::string& digits) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    for (const char* p = digits.data(); p != end && *p != '.'; ++p)
      if (*p != '0') return std::numeric_limits<double>::infinity();
    return 0.0;  // a fraction below the smallest double
  }
  return ec == std::errc() ? value : 0.0;
}

// "#" followed by hexadecimal digits is a 32-bit unsigned number. No digits read as 0; more than
// eight keep the low 32 bits, as the digits wrap.
void ReadHexNumber(ScriptBlockRun& run) {
  std::uint32_t value = 0;
  ScriptNextChar(run);
  for (int digit = HexDigit(run.ch); digit >= 0; digit = HexDigit(run.ch)) {
    Keep(run, run.ch);
    value = value * 16u + static_cast<std::uint32_t>(digit);
    ScriptNextChar(run);
  }
  run.value = static_cast<double>(value);
  run.tokenKind = kScriptTokenNumber;
}

// A string keeps its characters as written, not upper-cased. A string that the text (or a NUL in it)
// ends before its closing quote stops at the end.
void ReadString(ScriptBlockRun& run) {
  const int size = static_cast<int>(run.text.size());
  while (run.pos < size) {
    const char c = run.text[static_cast<std::size_t>(run.pos)];
    if (c == '\0') break;  // the end of the text, read next as such
    ScriptChargeWork(run, 1);
    ++run.pos;
    if (c == '"' || c == '\n') break;
    Keep(run, static_cast<unsigned char>(c));
  }
  ScriptNextChar(run);
  run.value = 0.0;
  run.tokenKind = kScriptTokenString;
}
}  // namespace

void ScriptNextChar(ScriptBlockRun& run) {
  ScriptChargeWork(run, 1);
  const int size = static_cast<int>(run.text.size());
  if (run.pos >= size) {
    run.pos = size + 1;  // one past the NUL, as if it had been read
    run.ch = '\0';
    return;
  }
  int c = static_cast<unsigned char>(run.text[static_cast<std::size_t>(run.pos)]);
  ++run.pos;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 1 && c <= 19 && c != '\n') c = ' ';
  run.ch = c;
}

void ScriptNextToken(ScriptBlockRun& run) {
  ScriptChargeWork(run, kScriptTokenWork);
  run.tokenStart = run.pos > 0 ? run.pos - 1 : 0;
  run.tokenText.clear();
  while (run.ch == ' ') ScriptNextChar(run);
  const int c = run.ch;
  if (IsLetter(c) || c == '_') {
    while (IsLetter(run.ch) || IsDigit(run.ch) || run.ch == '_') {
      Keep(run, run.ch);
      ScriptNextChar(run);
    }
    run.tokenKind = kScriptTokenIdentifier;
  } else if (IsDigit(c)) {
    while (IsDigit(run.ch) || run.ch == '.') {
      Keep(run, run.ch);
      ScriptNextChar(run);
    }
    run.value = DecimalValue(run.tokenText);
    run.tokenKind = kScriptTokenNumber;
  } else if (c == '#') {
    ReadHexNumber(run);
  } else if (c == '"') {
    ReadString(run);
  } else if (c == '\0') {
    run.tokenKind = kScriptTokenEnd;
  } else {
    Keep(run, c);
    run.tokenKind = c;
    ScriptNextChar(run);
  }
}

void ScriptSeek(ScriptBlockRun& run, int pos) {
  const int size = static_cast<int>(run.text.size());
  run.pos = pos < 0 ? 0 : (pos > size ? size : pos);
  run.ch = ' ';
  ScriptNextToken(run);
}
