/*
 * Table test of PrintableText: each row pairs an input byte string with the expected output and a
 * name that is printed when the row fails.
 */
#include "base/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Control characters of every kind become one '?' each; printable text, in UTF-8 or in an 8-bit
// encoding, stays byte for byte.
TEST(PrintableText, ReplacesControlCharactersAndKeepsText) {
  // Literals such as "\x7f" "b" are split because "\x7fb" would be read as one longer hex escape.
  // In the malformed UTF-8 rows only the control byte becomes '?'; for example, "\xe2\x9b" gives
  // "\xe2?".
  const struct {
    const char* name;
    std::string text;
    std::string printed;
  } cases[] = {
      {"plain path", "/home/user/model.txt", "/home/user/model.txt"},
      {"C0 escape", "a\x1b[2Jb", "a?[2Jb"},
      {"line end and tab", "a\nb\tc\r", "a?b?c?"},
      {"DEL", "a\x7f" "b", "a?b"},
      {"lone C1 byte", "a\x9b" "2Jb", "a?2Jb"},
      {"first and last C1 bytes", "\x80x\x9f", "?x?"},
      {"C1 character in UTF-8", "a\xc2\x9b" "2J", "a?2J"},
      {"UTF-8 letters", "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"no-break space U+00A0", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
      {"Latin-1 letters", "caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
      {"UTF-8 lead byte before a C1 byte", "\xe2\x9b", "\xe2?"},
      {"overlong form of ESC", "\xc0\x9b", "\xc0?"},
      {"surrogate", "\xed\xa0\x80", "\xed\xa0?"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableText(c.text), c.printed) << c.name;
  }
}

}  // namespace
