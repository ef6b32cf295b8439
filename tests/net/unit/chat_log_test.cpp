// The chat ring and the player names.
#include "net/chat_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/net_player.h"
#include "net/shown_text.h"

namespace {

std::tm When() {
  std::tm t{};
  t.tm_mon = 11;  // December
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

int CountLines(const std::string& text) {
  int n = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
  return n;
}

TEST(ChatLogTest, LineFormatCutsTheNameAtItsLastHash) {
  ChatLog log;
  log.AddLine("Al#ice#00FF00", "hello", When());
  EXPECT_EQ(log.JoinedText(), "12/14 09:05:07 Al#ice>hello\r\n");
}

TEST(ChatLogTest, TheRingShowsTheNewest100Lines) {
  ChatLog log;
  for (int i = 0; i < 250; ++i) {
    log.AddLine("P", std::to_string(i), When());
    const std::string text = log.JoinedText();
    ASSERT_EQ(CountLines(text), std::min(i + 1, 100));
    ASSERT_NE(text.find(">" + std::to_string(i) + "\r\n"), std::string::npos);
  }
  const std::string text = log.JoinedText();
  EXPECT_EQ(text.find(">149\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind("12/14 09:05:07 P>150\r\n", 0), 0u);
}

TEST(ChatLogTest, LongNameAndTextAreCutToTheLine) {
  ChatLog log;
  log.AddLine(std::string(300, 'n'), std::string(300, 't'), When());
  const std::string text = log.JoinedText();
  EXPECT_EQ(text.size(), static_cast<std::size_t>(ChatLog::kLineSize - 1));
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(ChatLogTest, WideCharactersAreCutWholeAtTheLinesEnd) {
  // Invalid bytes grow to three-byte replacement characters; a text of two-byte characters after an
  // odd start ends mid-character at the line's room. Either way the line keeps whole characters.
  std::string accents = "a";
  for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(300, '\xFF'), "\xEF\xBF\xBD\r\n"},
      {accents, "\xC3\xA9\r\n"},
  };
  for (const auto& [text, end] : cases) {
    ChatLog log;
    log.AddLine("Eve", text, When());
    const std::string line = log.JoinedText();
    ASSERT_LE(line.size(), static_cast<std::size_t>(ChatLog::kLineSize - 1));
    EXPECT_GE(line.size(), static_cast<std::size_t>(ChatLog::kLineSize - 2));
    EXPECT_EQ(line.substr(line.size() - end.size()), end);
    const std::string body = line.substr(0, line.size() - 2);
    EXPECT_EQ(OneLineText(body), body);  // valid UTF-8 without a break
  }
}

TEST(ChatLogTest, ControlCharactersShowAsSpacesSoNoLineIsForged) {
  ChatLog log;
  log.AddLine("Eve\r\n12/14 00:00:00 Root#00FF00", "a\rb\nc\td\x01\x1F\x7F\xC3\xA9", When());
  EXPECT_EQ(log.JoinedText(), "12/14 09:05:07 Eve  12/14 00:00:00 Root>a b c d  \x7F\xC3\xA9\r\n");
}

TEST(PlayerNameTest, SplitFitAndColour) {
  EXPECT_EQ(SplitPlayerName("Bob#FF0000").name, "Bob");
  EXPECT_EQ(SplitPlayerName("Bob#FF0000").colour, 0xFF0000u);
  EXPECT_EQ(SplitPlayerName("Bob").colour, 0xFFFFFFu);
  EXPECT_EQ(SplitPlayerName("Bob#zz").colour, 0u);
  // A long name keeps its colour suffix when fitted.
  EXPECT_EQ(FitPlayerName("ABCDEFGHIJKLMNOPQRSTUVWXYZ#00FF00", 27), "ABCDEFGHIJKLMNOPQRST#00FF00");
  EXPECT_EQ(FitPlayerName(std::string(40, 'x'), 27), std::string(27, 'x'));
  // A UTF-8 character is never split: "é" is two bytes.
  EXPECT_EQ(FitPlayerName("abcé", 4), "abc");
  // The Color button's "%s#%06X" stays within the 31 bytes of the user name field.
  const std::string coloured = ColouredPlayerName(std::string(31, 'y'), 0x123456);
  EXPECT_EQ(coloured.size(), kPlayerNameMax);
  EXPECT_EQ(coloured.substr(24), "#123456");
  EXPECT_EQ(ColouredPlayerName("Bob", 0xFFFFFF), "Bob#FFFFFF");
}

}  // namespace
