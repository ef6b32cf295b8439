// Text from the network shows on one line in the chat log and the player list: every character that
// a view or the log breaks a line at becomes a space, invalid UTF-8 shows as replacement characters,
// and everything else stays as it came.
#include "net/shown_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_play.h"
#include "platform/time/clock.h"

namespace {

struct Case {
  const char* what;
  std::string bytes;
  std::string shown;
};

const std::string kReplacement = "\xEF\xBF\xBD";

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"CR LF and tab", "a\r\nb\tc", "a  b c"},
      {"other C0 controls", "a\x01\x0B\x0C\x1F" "b", "a    b"},
      {"NEL U+0085", "a\xC2\x85" "b", "a b"},
      {"C1 U+0080 and U+009F", "a\xC2\x80\xC2\x9F" "b", "a  b"},
      {"line separator U+2028", "ok\xE2\x80\xA8" "Ben>x", "ok Ben>x"},
      {"paragraph separator U+2029", "ok\xE2\x80\xA9" "x", "ok x"},
      {"frame marks U+FDD0 U+FDD1", "a\xEF\xB7\x90\xEF\xB7\x91" "b", "a  b"},
      {"kept: DEL, U+00A0, U+2027, U+202E, U+FDCF, U+1F600",
       "\x7F\xC2\xA0\xE2\x80\xA7\xE2\x80\xAE\xEF\xB7\x8F\xF0\x9F\x98\x80",
       "\x7F\xC2\xA0\xE2\x80\xA7\xE2\x80\xAE\xEF\xB7\x8F\xF0\x9F\x98\x80"},
      {"lone continuation and 0xFF", "a\x80\xFF" "b", "a" + kReplacement + kReplacement + "b"},
      {"sequence cut short", "a\xE2\x80", "a" + kReplacement},
      {"sequence cut by a line break", "a\xE2\x80\n", "a" + kReplacement + " "},
      {"overlong LF", "a\xC0\x8A", "a" + kReplacement + kReplacement},
      {"overlong U+2028", "\xE0\x80\xA8", kReplacement + kReplacement + kReplacement},
      {"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
  };
  return cases;
}

std::tm When() {
  std::tm t{};
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_hour = 5;
  t.tm_min = 18;
  return t;
}

TEST(OneLineTextTest, ChatLogShowsNamesAndTextsOnOneLine) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OneLineText(c.bytes), c.shown);
    ChatLog log;
    log.AddLine(c.bytes + "#00FF00", c.bytes, When());
    EXPECT_EQ(log.JoinedText(), "12/15 05:18:00 " + c.shown + ">" + c.shown + "\r\n");
  }
}

TEST(OneLineTextTest, PlayerListShowsEachNameOnOneRow) {
  SteadyClock clock;
  PeerLimits limits;
  limits.bindAddress = "127.0.0.1";
  NetPlay net(clock, {}, limits);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The name travels as the player set it (the own record holds it whole)...
    const std::string name = c.bytes + "#FF0000";
    net.session.Host("Vantor", name, 0);
    ASSERT_EQ(net.session.localId.load(), 1u);
    EXPECT_EQ(net.session.GetPlayerName(1), name);
    // ...and shows on one row.
    EXPECT_EQ(net.PlayerLines(), (std::vector<std::string>{"FF0000 *H" + c.shown}));
    net.session.Restart();
  }
}

}  // namespace
