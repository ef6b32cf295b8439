// Tokenising X files: the text form and the binary form with its typed lists.
#include "platform/media/x_file_tokens.h"

#include <cstring>

namespace {

// Binary token codes of the X format.
enum : std::uint16_t {
  // Codes with their own handling in NextBinary; codes 12 to 52 without an entry here are handed
  // out as Other tokens.
  kTokenName = 1,
  kTokenString = 2,
  kTokenInteger = 3,
  kTokenGuid = 5,
  kTokenIntegerList = 6,
  kTokenFloatList = 7,
  kTokenOpenBrace = 10,
  kTokenCloseBrace = 11,
  kTokenComma = 19,
  kTokenSemicolon = 20,
};

// Longest name and longest string accepted, in both the text and the binary form.
constexpr std::size_t kMaxNameBytes = 1024;
constexpr std::size_t kMaxStringBytes = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Names may continue with digits, '-' and '.', but must start with a letter or '_'.
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

// The first 16 bytes are the header: "xof " at 0, the format at 8 and the float size at 12; bytes
// 4 to 7 are not examined. Tokens start right after the header.
bool XTokenizer::Open(std::span<const std::uint8_t> bytes, std::string& error) {
  bytes_ = bytes;
  pos_ = 16;
  listLeft_ = 0;
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) {
    error = "not an X file";
    return false;
  }
  const std::string format(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
  const std::string floatSize(reinterpret_cast<const char*>(bytes.data()) + 12, 4);
  if (format == "txt ") {
    binary_ = false;
  } else if (format == "bin ") {
    binary_ = true;
  } else if (format == "tzip" || format == "bzip") {
    error = "compressed X files are not supported";
    return false;
  } else {
    error = "unknown X file format";
    return false;
  }
  if (floatSize == "0032") {
    doubles_ = false;
  } else if (floatSize == "0064") {
    doubles_ = true;
  } else {
    error = "unknown float size in the X file header";
    return false;
  }
  return true;
}

bool XTokenizer::Next(XToken& token, std::string& error) {
  // The fields are reset so that a token never carries the text or value of the one read before
  // it.
  token.text.clear();
  token.integer = 0;
  token.number = 0.0f;
  return binary_ ? NextBinary(token, error) : NextText(token, error);
}

// Separators and comments ('#' or "//" to the end of the line) are skipped in a loop, since a
// comment may be followed by more space or more comments.
bool XTokenizer::NextText(XToken& token, std::string& error) {
  const char* data = reinterpret_cast<const char*>(bytes_.data());
  const std::size_t size = bytes_.size();
  for (;;) {
    while (pos_ < size && (IsSpace(data[pos_]) || data[pos_] == ',' || data[pos_] == ';')) ++pos_;
    if (pos_ >= size) {
      token.kind = XTokenKind::End;
      return true;
    }
    const bool slashComment = data[pos_] == '/' && pos_ + 1 < size && data[pos_ + 1] == '/';
    if (data[pos_] != '#' && !slashComment) break;
    while (pos_ < size && data[pos_] != '\n') ++pos_;
  }
  const char c = data[pos_];
  if (c == '{' || c == '}') {
    token.kind = c == '{' ? XTokenKind::OpenBrace : XTokenKind::CloseBrace;
    ++pos_;
    return true;
  }
  if (c == '"') {
    // Strings run to the next quote with no escapes; the length is checked only after the closing
    // quote is found.
    const std::size_t start = ++pos_;
    while (pos_ < size && data[pos_] != '"') ++pos_;
    if (pos_ >= size) {
      error = "unterminated string";
      return false;
    }
    if (pos_ - start > kMaxStringBytes) {
      error = "string too long";
      return false;
    }
    token.kind = XTokenKind::String;
    token.text.assign(data + start, pos_ - start);
    ++pos_;
    return true;
  }
  if (c == '<') {
    // The scan stops after 65 characters without a '>', so an unclosed GUID fails without reading
    // to the end of the data.
    const std::size_t start = ++pos_;
    while (pos_ < size && data[pos_] != '>' && pos_ - start <= 64) ++pos_;
    if (pos_ >= size || data[pos_] != '>') {
      error = "malformed GUID";
      return false;
    }
    token.kind = XTokenKind::Guid;
    token.text.assign(data + start, pos_ - start);
    ++pos_;
    return true;
  }
  // ".5" starts a number, while a lone '.' falls through to the template punctuation below.
  const bool dotDigit = c == '.' && pos_ + 1 < size && IsDigit(data[pos_ + 1]);
  if (IsDigit(c) || c == '-' || c == '+' || dotDigit) {
    const std::size_t start = pos_;
    // The scan accepts any mix of digits, signs, '.', 'e' and 'E' ("1-2" is one token); the
    // reader's from_chars decides whether the literal is valid.
    while (pos_ < size && (IsDigit(data[pos_]) || data[pos_] == '.' || data[pos_] == '-' || data[pos_] == '+' ||
                           data[pos_] == 'e' || data[pos_] == 'E')) {
      ++pos_;
    }
    // "1.#IND00" and the like: a number glued to more characters is not a number.
    if (pos_ < size && (IsNamePart(data[pos_]) || data[pos_] == '#')) {
      error = "malformed number";
      return false;
    }
    if (pos_ - start > 64) {
      error = "number too long";
      return false;
    }
    token.kind = XTokenKind::Float;  // the reader decides whether it wants an integer
    token.text.assign(data + start, pos_ - start);
    return true;
  }
  if (IsNameStart(c)) {
    const std::size_t start = pos_;
    while (pos_ < size && IsNamePart(data[pos_])) ++pos_;
    if (pos_ - start > kMaxNameBytes) {
      error = "name too long";
      return false;
    }
    token.kind = XTokenKind::Name;
    token.text.assign(data + start, pos_ - start);
    return true;
  }
  // Punctuation of template declarations ("[", "]", "...") and nothing else.
  if (c == '[' || c == ']' || c == '.' || c == '(' || c == ')') {
    token.kind = XTokenKind::Other;
    ++pos_;
    return true;
  }
  error = "unexpected character in X file";
  return false;
}

// Little-endian 16-bit read; the subtraction relies on pos_ never passing the end of the data, and
// on failure pos_ is unchanged.
bool XTokenizer::ReadWord(std::uint16_t& value) {
  if (bytes_.size() - pos_ < 2) return false;
  value = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return true;
}

bool XTokenizer::ReadDword(std::uint32_t& value) {
  if (bytes_.size() - pos_ < 4) return false;
  value = static_cast<std::uint32_t>(bytes_[pos_]) | (static_cast<std::uint32_t>(bytes_[pos_ + 1]) << 8) |
          (static_cast<std::uint32_t>(bytes_[pos_ + 2]) << 16) | (static_cast<std::uint32_t>(bytes_[pos_ + 3]) << 24);
  pos_ += 4;
  return true;
}

bool XTokenizer::NextBinary(XToken& token, std::string& error) {
  // Inside a list, each call hands out one element and decrements the remaining count, with no
  // token code before it.
  if (listLeft_ > 0) {
    --listLeft_;
    if (!listIsFloat_) {
      token.kind = XTokenKind::Integer;
      return ReadDword(token.integer) || (error = "truncated X file", false);
    }
    token.kind = XTokenKind::Float;
    if (doubles_) {
      if (bytes_.size() - pos_ < 8) return error = "truncated X file", false;
      double value;
      std::memcpy(&value, bytes_.data() + pos_, 8);
      pos_ += 8;
      // The comparison is false for NaN as well as for values beyond the float range, so both are
      // refused before the narrowing cast.
      if (!(value >= -3.4e38 && value <= 3.4e38)) return error = "number out of range", false;
      token.number = static_cast<float>(value);
    } else {
      std::uint32_t bits;
      if (!ReadDword(bits)) return error = "truncated X file", false;
      // The 32-bit float's bits are copied as they are; ReadFloat refuses non-finite values.
      std::memcpy(&token.number, &bits, 4);
    }
    return true;
  }
  for (;;) {
    if (pos_ >= bytes_.size()) {
      token.kind = XTokenKind::End;
      return true;
    }
    std::uint16_t code;
    if (!ReadWord(code)) return error = "truncated X file", false;
    std::uint32_t count = 0;
    switch (code) {
      case kTokenComma:
      case kTokenSemicolon:
        // Separator tokens are dropped and the next code is read.
        continue;
      case kTokenOpenBrace:
        token.kind = XTokenKind::OpenBrace;
        return true;
      case kTokenCloseBrace:
        token.kind = XTokenKind::CloseBrace;
        return true;
      case kTokenName:
      case kTokenString: {
        // The length is checked against the remaining bytes before any text is copied.
        if (!ReadDword(count) || count > bytes_.size() - pos_) return error = "truncated X file", false;
        if (count > (code == kTokenName ? kMaxNameBytes : kMaxStringBytes)) return error = "name too long", false;
        token.kind = code == kTokenName ? XTokenKind::Name : XTokenKind::String;
        token.text.assign(reinterpret_cast<const char*>(bytes_.data()) + pos_, count);
        pos_ += count;
        if (code == kTokenString) {
          // The word after a string is read and discarded without checking its value.
          std::uint16_t terminator;  // a string ends with its own separator token
          if (!ReadWord(terminator)) return error = "truncated X file", false;
        }
        return true;
      }
      case kTokenInteger:
        token.kind = XTokenKind::Integer;
        return ReadDword(token.integer) || (error = "truncated X file", false);
      case kTokenGuid:
        // The 16 GUID bytes are stepped over; the token's text stays empty.
        if (bytes_.size() - pos_ < 16) return error = "truncated X file", false;
        pos_ += 16;
        token.kind = XTokenKind::Guid;
        return true;
      case kTokenIntegerList:
      case kTokenFloatList: {
        if (!ReadDword(count)) return error = "truncated X file", false;
        const std::size_t itemBytes = code == kTokenFloatList && doubles_ ? 8 : 4;
        // The list must fit in the remaining bytes: 10 elements of 8-byte doubles need 80 bytes
        // left, so a large count cannot outrun the data.
        if (count > (bytes_.size() - pos_) / itemBytes) return error = "truncated X file", false;
        // An empty list yields no token, so reading continues with the next code.
        if (count == 0) continue;
        listLeft_ = count;
        listIsFloat_ = code == kTokenFloatList;
        // The recursive call enters the list branch at once and returns the first element.
        return NextBinary(token, error);
      }
      default:
        // Template declarations use further single-word tokens; none of them carries data.
        if (code >= 12 && code <= 52) {
          token.kind = XTokenKind::Other;
          return true;
        }
        error = "unknown token in binary X file";
        return false;
    }
  }
}
