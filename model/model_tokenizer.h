// The token reader of the model text format: identifiers, numbers, strings and one-character tokens,
// the second reader used inside a SCRIPT block, and the line counter that the reader's messages quote.
// Character classes are plain ASCII whatever the locale; bytes above 127 are one-character tokens.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Token kinds. A one-character token's kind is its byte value ("{" is 123, "(" 40, ":" 58 ...).
inline constexpr int kTokenEnd = -1;
inline constexpr int kTokenBlank = 0;  // one white-space character; SCRIPT-block reader only
inline constexpr int kTokenIdentifier = 1;
inline constexpr int kTokenNumber = 2;
inline constexpr int kTokenString = 3;

// Longest token text kept; longer identifiers, numbers and strings are cut without an error.
inline constexpr std::size_t kMaxTokenLength = 255;

struct ModelToken {
  int kind = kTokenEnd;
  std::size_t length = 0;
  std::array<char, kMaxTokenLength + 1> text{};  // NUL-terminated

  std::string_view Text() const { return {text.data(), length}; }
  // True for the one-character token c.
  bool IsChar(char c) const { return kind == static_cast<unsigned char>(c); }
  // True for an identifier with exactly this (upper-case) text.
  bool IsWord(std::string_view word) const { return kind == kTokenIdentifier && Text() == word; }
  // The text's first byte, or -1 for an empty text.
  int First() const { return length > 0 ? static_cast<unsigned char>(text[0]) : -1; }
};

// The bytes of a model text read the way a text-mode file reads them: a CR LF pair arrives as one LF,
// so a trailing CR never reaches a token and a CR LF line counts once. Get() gives 0..255 or -1.
class ModelTextStream {
 public:
  explicit ModelTextStream(std::string_view bytes) : bytes_(bytes) {}

  int Get() {
    if (position_ >= bytes_.size()) return -1;
    const unsigned char c = static_cast<unsigned char>(bytes_[position_++]);
    if (c == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n') {
      ++position_;
      return '\n';
    }
    return c;
  }

  // Offset of the next byte; the log reader goes on from here after the model text.
  std::size_t Position() const { return position_; }
  void Seek(std::size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// One reader per file: it holds the lookahead (the byte after the last token) and the line counter.
class ModelTokenizer {
 public:
  explicit ModelTokenizer(ModelTextStream& stream) : stream_(stream) {}

  // The next token of the model text; returns its kind.
  int GetToken(ModelToken& token);
  // The next token inside a SCRIPT block: white space comes back one character at a time as " "
  // (kind 0), "#" numbers stay as written, strings keep their quotes.
  int GetScriptBlockToken(ModelToken& token);
  // Returns the held lookahead and clears it; 0 when none is held.
  int TakeLookahead();
  // Reads raw bytes up to and including the first c, or to the end; drops the lookahead, counts no line.
  void SkipToChar(int c);

  // Line of the reader: starts at 1, rises with each line end skipped as white space or ending a comment.
  int Line() const { return line_; }
  ModelTextStream& Stream() { return stream_; }

 private:
  int Next();
  // Skips white space and comments as GetToken does; returns the first byte of the token.
  int SkipBlanksAndComments();
  // Skips a comment whose "//" has been read, its line end included; returns the byte after it.
  int SkipComment();
  void ReadIdentifier(int c, ModelToken& token);
  void ReadNumber(int c, ModelToken& token);

  static constexpr int kNoLookahead = -2;
  ModelTextStream& stream_;
  int lookahead_ = kNoLookahead;
  int line_ = 1;
};
