// Token readers of the model text format.
#include "model/model_tokenizer.h"

#include <charconv>
#include <cstdint>

namespace {

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
int ToUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  return ToUpper(c) - 'A' + 10;
}

void Clear(ModelToken& token, int kind) {
  token.kind = kind;
  token.length = 0;
  token.text[0] = '\0';
}

// Appends while there is room; the caller keeps reading what does not fit.
void Append(ModelToken& token, int c, std::size_t limit = kMaxTokenLength) {
  if (token.length >= limit) return;
  token.text[token.length++] = static_cast<char>(c);
  token.text[token.length] = '\0';
}

void SetSingle(ModelToken& token, int c) {
  Clear(token, c);
  Append(token, c);
}

}  // namespace

int ModelTokenizer::Next() {
  if (lookahead_ != kNoLookahead) {
    const int c = lookahead_;
    lookahead_ = kNoLookahead;
    return c;
  }
  return stream_.Get();
}

int ModelTokenizer::TakeLookahead() {
  const int c = lookahead_ == kNoLookahead ? 0 : lookahead_;
  lookahead_ = kNoLookahead;
  return c;
}

void ModelTokenizer::SkipToChar(int c) {
  lookahead_ = kNoLookahead;
  for (int d = stream_.Get(); d != -1 && d != c; d = stream_.Get()) {
  }
}

int ModelTokenizer::SkipComment() {
  int c = stream_.Get();
  while (c != -1 && c != '\n') c = stream_.Get();
  if (c == -1) return -1;  // a comment on the last line ends with the file
  ++line_;
  return stream_.Get();
}

int ModelTokenizer::SkipBlanksAndComments() {
  int c = Next();
  for (;;) {
    while (IsSpace(c)) {
      if (c == '\n') ++line_;
      c = stream_.Get();
    }
    if (c != '/') return c;
    const int d = stream_.Get();
    if (d != '/') {
      lookahead_ = d;  // a lone "/" is a token; d follows it
      return '/';
    }
    c = SkipComment();
  }
}

void ModelTokenizer::ReadIdentifier(int c, ModelToken& token) {
  Clear(token, kTokenIdentifier);
  while (IsLetter(c) || IsDigit(c) || c == '_') {
    Append(token, ToUpper(c));
    c = stream_.Get();
  }
  lookahead_ = c;
}

void ModelTokenizer::ReadNumber(int c, ModelToken& token) {
  Clear(token, kTokenNumber);
  Append(token, c);
  c = stream_.Get();
  while (IsDigit(c) || c == '.') {
    Append(token, c);
    c = stream_.Get();
  }
  lookahead_ = c;
}

int ModelTokenizer::GetToken(ModelToken& token) {
  int c = SkipBlanksAndComments();
  if (c == '/') {  // a lone "/"; the byte after it is already the lookahead
    SetSingle(token, '/');
    return token.kind;
  }
  if (c == -1) {
    Clear(token, kTokenEnd);
    lookahead_ = -1;
    return token.kind;
  }
  if (IsLetter(c) || c == '_') {
    ReadIdentifier(c, token);
  } else if (c == '#') {
    // The hexadecimal digits are taken as a 32-bit number; more than eight keep the last eight.
    std::uint32_t value = 0;
    c = stream_.Get();
    while (IsHexDigit(c)) {
      value = value * 16u + static_cast<std::uint32_t>(HexValue(c));
      c = stream_.Get();
    }
    lookahead_ = c;
    Clear(token, kTokenNumber);
    const auto result = std::to_chars(token.text.data(), token.text.data() + kMaxTokenLength,
                                      static_cast<std::int32_t>(value));
    token.length = static_cast<std::size_t>(result.ptr - token.text.data());
    token.text[token.length] = '\0';
  } else if (IsDigit(c) || c == '.' || c == '-') {
    ReadNumber(c, token);
  } else if (c == '"') {
    // Ends at the closing quote or at any control byte (a line end, the end of the file); the ending
    // byte is consumed and a line end consumed here is not counted.
    Clear(token, kTokenString);
    c = stream_.Get();
    while (c != '"' && c >= 32) {
      Append(token, c);
      c = stream_.Get();
    }
    lookahead_ = stream_.Get();
  } else {
    SetSingle(token, c);
    lookahead_ = stream_.Get();
  }
  return token.kind;
}

int ModelTokenizer::GetScriptBlockToken(ModelToken& token) {
  int c = Next();
  // A comment goes with its line end: no blank stands for that line end.
  while (c == '/') {
    const int d = stream_.Get();
    if (d != '/') {
      SetSingle(token, '/');
      lookahead_ = d;
      return token.kind;
    }
    c = SkipComment();
  }
  if (c == -1) {
    Clear(token, kTokenEnd);
    lookahead_ = -1;
  } else if (IsSpace(c)) {
    Clear(token, kTokenBlank);
    Append(token, ' ');
    lookahead_ = stream_.Get();
  } else if (IsLetter(c) || c == '_') {
    ReadIdentifier(c, token);
  } else if (c == '#') {
    Clear(token, kTokenNumber);
    Append(token, '#');
    c = stream_.Get();
    while (IsHexDigit(c)) {
      Append(token, c);
      c = stream_.Get();
    }
    lookahead_ = c;
  } else if (IsDigit(c) || c == '.' || c == '-') {
    ReadNumber(c, token);
  } else if (c == '"') {
    // The quotes stay; a closing one is added when a control byte or the end ended the string. Room is
    // kept for it, so the text never passes the token's length.
    Clear(token, kTokenString);
    Append(token, '"');
    c = stream_.Get();
    while (c != '"' && c >= 32) {
      Append(token, c, kMaxTokenLength - 1);
      c = stream_.Get();
    }
    Append(token, '"');
    lookahead_ = stream_.Get();
  } else {
    SetSingle(token, c);
    lookahead_ = stream_.Get();
  }
  return token.kind;
}
