/*
 * Table-driven tests of ModelTokenizer. ReadAll feeds a string through a ModelTextStream and pulls
 * tokens either with GetToken (model text) or GetScriptBlockToken (script blocks). It records each
 * token's kind and text until the end token and can report the line counter afterwards. CheckCase
 * appends the end token to a case's expected list and compares both the tokens and the final line
 * number. One-character tokens use the character's own code as their kind; byte 0xFF also comes
 * back as kind 255, which is not the end.
 */
#include "model/model_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Tok {
  int kind;
  std::string text;
  bool operator==(const Tok&) const = default;
};

// Lets gtest print a Tok as `{kind, "text"}` in failure messages instead of raw bytes.
void PrintTo(const Tok& t, std::ostream* os) { *os << "{" << t.kind << ", \"" << t.text << "\"}"; }

enum class Reader { Model, Script };

std::vector<Tok> ReadAll(const std::string& input, Reader reader, int* line = nullptr) {
  ModelTextStream stream(input);
  ModelTokenizer tokenizer(stream);
  std::vector<Tok> tokens;
  ModelToken token;
  // The guard ends the loop after 1000 tokens, so a tokenizer that never reports the end cannot
  // hang the test.
  for (int guard = 0; guard < 1000; ++guard) {
    const int kind = reader == Reader::Model ? tokenizer.GetToken(token) : tokenizer.GetScriptBlockToken(token);
    // The text is copied on every pass because the same `token` is reused for the next read.
    tokens.push_back({kind, std::string(token.Text())});
    if (kind == kTokenEnd) break;
  }
  if (line) *line = tokenizer.Line();
  return tokens;
}

struct Case {
  const char* name;
  std::string input;
  std::vector<Tok> expected;  // the end-of-file token is added
  int line;                   // the line counter after the end of the file
};

// The case's tokens, then the end-of-file token, and the line counter at the end.
void CheckCase(const Case& c, Reader reader) {
  SCOPED_TRACE(c.name);
  int line = 0;
  std::vector<Tok> expected = c.expected;
  expected.push_back({kTokenEnd, ""});
  EXPECT_EQ(ReadAll(c.input, reader, &line), expected);
  EXPECT_EQ(line, c.line);
}

// Each of these is 300 characters, longer than the 255 that a token keeps, so the tables below can
// check the cut.
const std::string kLongWord(300, 'a');
const std::string kLongDigits(300, '7');

TEST(ModelTokenizer, GetTokenTable) {
  // Identifiers come back upper-cased. Hex after `#` comes back as decimal text of a signed 32-bit
  // value built from at most the last eight digits: for example, `#123456789` keeps 23456789,
  // which is 0x23456789 = 591751049, and `#ffffffff` gives -1. A minus sign glued to digits starts
  // a new number, so `3-4` yields 3 and -4. The counter starts at 1, and each `\n`, with or
  // without a `\r` before it, adds one.
  const Case cases[] = {
      {"keywords any case", "val VAL Var_1", {{1, "VAL"}, {1, "VAL"}, {1, "VAR_1"}}, 1},
      {"hex colour", "#1A #ff00FF", {{2, "26"}, {2, "16711935"}}, 1},
      {"hex all ones is -1", "#ffffffff", {{2, "-1"}}, 1},
      {"hex keeps the last eight digits", "#123456789", {{2, "591751049"}}, 1},
      {"hash without digits", "#x", {{2, "0"}, {1, "X"}}, 1},
      {"signed numbers", "-5.5 .25 -", {{2, "-5.5"}, {2, ".25"}, {2, "-"}}, 1},
      {"minus before a name", "-A", {{2, "-"}, {1, "A"}}, 1},
      {"3-4 is two numbers", "3-4", {{2, "3"}, {2, "-4"}}, 1},
      {"1.2.3 is one number", "1.2.3", {{2, "1.2.3"}}, 1},
      {"no exponent", "1e5", {{2, "1"}, {1, "E5"}}, 1},
      {"one-character tokens", "{}(),:=", {{'{', "{"}, {'}', "}"}, {'(', "("}, {')', ")"}, {',', ","}, {':', ":"}, {'=', "="}}, 1},
      {"lone slash", "/x", {{'/', "/"}, {1, "X"}}, 1},
      {"comment counts its line", "A // c\nB", {{1, "A"}, {1, "B"}}, 2},
      {"comment at end of file", "A\n// last", {{1, "A"}}, 2},
      {"string", "\"a b\" C", {{3, "a b"}, {1, "C"}}, 1},
      {"string cut by a line end", "\"abc\nB", {{3, "abc"}, {1, "B"}}, 1},
      {"string cut by the end", "\"abc", {{3, "abc"}}, 1},
      {"over-long identifier", kLongWord + " B", {{1, std::string(255, 'A')}, {1, "B"}}, 1},
      {"over-long number", kLongDigits, {{2, std::string(255, '7')}}, 1},
      {"over-long string", "\"" + kLongWord + "\"", {{3, std::string(255, 'a')}}, 1},
      {"byte 0xFF is a token, not the end", "\xFF" "A", {{255, "\xFF"}, {1, "A"}}, 1},
      {"high bytes are no letters", "A\xE9", {{1, "A"}, {0xE9, "\xE9"}}, 1},
      {"CR LF is one line end", "A\r\nB\r\n", {{1, "A"}, {1, "B"}}, 3},
      {"lone CR is white space", "A\rB", {{1, "A"}, {1, "B"}}, 1},
      {"empty", "", {}, 1},
  };
  for (const Case& c : cases) CheckCase(c, Reader::Model);
}

// Script blocks keep the source's spelling: hex stays as written, strings keep their quotes, and
// an unclosed string gets a closing quote. Each blank character is its own token with the text "
// ". The longest string is 253 characters plus its two quotes, 255 in all. A `//` comment and its
// line end produce no token.
TEST(ModelTokenizer, ScriptBlockTable) {
  const Tok blank{0, " "};
  const Case cases[] = {
      {"comment drops its line end", "A = 1 // c\nB", {{1, "A"}, blank, {'=', "="}, blank, {2, "1"}, blank, {1, "B"}}, 2},
      {"every blank by itself", "\t\n ", {blank, blank, blank}, 1},
      {"hex as written", "#ff", {{2, "#ff"}}, 1},
      {"string keeps its quotes", "\"a\"", {{3, "\"a\""}}, 1},
      {"unclosed string gets its quote", "\"abc\nX", {{3, "\"abc\""}, {1, "X"}}, 1},
      {"over-long string stays in the buffer", "\"" + kLongWord, {{3, "\"" + std::string(253, 'a') + "\""}}, 1},
      {"comment at the end", "X // end", {{1, "X"}, blank}, 1},
      {"identifiers upper-cased", "goto l1", {{1, "GOTO"}, blank, {1, "L1"}}, 1},
  };
  for (const Case& c : cases) CheckCase(c, Reader::Script);
}

// After reading SCRIPT, the tokenizer holds the following space as its lookahead; TakeLookahead
// hands it over and then returns 0. SkipToChar('{') passes over "junk {", so script reading
// resumes at the blank before X.
TEST(ModelTokenizer, LookaheadAndSkip) {
  const std::string input = "SCRIPT junk { X";
  ModelTextStream stream(input);
  ModelTokenizer tokenizer(stream);
  ModelToken token;
  ASSERT_EQ(tokenizer.GetToken(token), kTokenIdentifier);
  EXPECT_EQ(tokenizer.TakeLookahead(), ' ');
  EXPECT_EQ(tokenizer.TakeLookahead(), 0);  // nothing held any more
  tokenizer.SkipToChar('{');
  EXPECT_EQ(tokenizer.GetScriptBlockToken(token), kTokenBlank);
  EXPECT_EQ(tokenizer.GetScriptBlockToken(token), kTokenIdentifier);
  EXPECT_EQ(token.Text(), "X");
  EXPECT_EQ(tokenizer.GetScriptBlockToken(token), kTokenEnd);
  EXPECT_EQ(tokenizer.GetScriptBlockToken(token), kTokenEnd);  // the end stays the end
}

}  // namespace
