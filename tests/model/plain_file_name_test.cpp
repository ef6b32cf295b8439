// The one rule for file names that logs, game files and scenarios supply.
#include "model/plain_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain name is non-empty, at most 255 characters, not "." or "..", and has no slash, backslash
// or NUL byte. Colons and leading dots are allowed, as in "..x".
TEST(PlainFileNameTest, Table) {
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"Land.x", true},        {"my land 2.X", true},     {"..x", true},
      {"Race:2.x", true},      {"C:Land.x", true},        {":", true},
      {"", false},             {".", false},              {"..", false},
      {"../x", false},         {"a/b.x", false},          {"/etc/passwd", false},
      {"a\\b.x", false},       {"..\\x", false},          {"C:\\Land.x", false},
      {std::string("a\0b", 3), false},
      {std::string(255, 'n'), true}, {std::string(256, 'n'), false},
  };
  // Streaming the name labels which row failed.
  for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
