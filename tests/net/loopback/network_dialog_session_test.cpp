// Two network dialogs in one session on 127.0.0.1, driven as a user would through their controls:
// Start, chat lines and their forms, the ping command, End.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "net/network_dialog.h"
#include "platform/time/clock.h"
#include "tests/net/fake_dialog_view.h"

namespace {

class MonotonicClock : public Clock {
 public:
  std::uint32_t Milliseconds() override {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  double Seconds() override { return Milliseconds() / 1000.0; }
  void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

PeerLimits Loopback() {
  PeerLimits limits;
  limits.bindAddress = "127.0.0.1";
  return limits;
}

struct DialogPlayer {
  explicit DialogPlayer(std::string name)
      : playerName(std::move(name)),
        net(clock, [this](const std::string& text) { boxes.push_back(text); }, Loopback()),
        dialog(net, {sessionName, playerName, hostName, portNo},
               {[this] {
                  auto v = std::make_unique<FakeDialogView>();
                  view = v.get();
                  return v;
                },
                [this](int p) { pauses.push_back(p); }, {}, {}, {}}) {
    dialog.Request();
  }
  // Runs the frame's dialog work until `done` holds or a deadline generous for a loaded machine passes.
  bool Frames(const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < until;) {
      dialog.FrameWork(clock.Milliseconds());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Say(const std::string& text) {
    view->texts[NetDialogControl::kChatInput] = text;
    view->actions.send();
  }

  MonotonicClock clock;
  std::string sessionName = "Vantor", playerName, hostName = "127.0.0.1";
  std::uint32_t portNo = 0;
  std::vector<std::string> boxes;
  std::vector<int> pauses;
  FakeDialogView* view = nullptr;
  NetPlay net;
  NetworkDialog dialog;
};

bool HasLine(const std::string& log, const std::string& pattern) {
  return std::regex_search(log, std::regex(R"((^|\n)\d\d/\d\d \d\d:\d\d:\d\d )" + pattern + "\r\n"));
}

TEST(NetworkDialogSessionTest, HostAndClientChatAndPingThroughTheirDialogs) {
  DialogPlayer host("Hanna#00FF00"), client("Carl#0000FF");
  host.view->texts[NetDialogControl::kPort] = "0";
  host.view->actions.startEnd();
  ASSERT_EQ(host.net.session.localId.load(), 1u);
  EXPECT_EQ(host.view->texts[NetDialogControl::kStatus], "Hosting. 1 players in this session.");
  EXPECT_EQ(host.view->texts[NetDialogControl::kStart], "End");

  client.view->SetChecked(NetDialogControl::kConnect, true);
  client.view->actions.radio();
  client.view->texts[NetDialogControl::kPort] = std::to_string(host.net.session.BoundPort());
  client.view->actions.startEnd();
  ASSERT_TRUE(client.Frames([&] { return client.view->texts[NetDialogControl::kStatus] == "Connecting. 2 players in this session."; }))
      << client.view->texts[NetDialogControl::kStatus];
  EXPECT_EQ(client.view->texts[NetDialogControl::kSessionName], "Vantor");
  EXPECT_TRUE(client.view->readOnly[NetDialogControl::kUserName]);
  ASSERT_TRUE(host.Frames([&] { return host.view->players.size() == 2; }));
  EXPECT_EQ(host.view->players, (std::vector<std::string>{"00FF00 *HHanna", "0000FF   Carl"}));

  client.Say("hello");
  EXPECT_TRUE(HasLine(client.net.chat.JoinedText(), "Carl>hello"));
  ASSERT_TRUE(host.Frames([&] { return HasLine(host.view->chatLog, "Carl>hello"); })) << host.view->chatLog;

  // &&1 goes to the host with its leading characters; &&3 stays in the client's own log.
  client.Say("&&1 hi");
  client.Say("&&3 mine");
  ASSERT_TRUE(host.Frames([&] { return HasLine(host.view->chatLog, "Carl>&&1 hi"); }));
  EXPECT_TRUE(HasLine(client.net.chat.JoinedText(), "Carl>&&3 mine"));

  // &&2: the client's log shows the send time, the host's four times under the client's name.
  client.Say("&&2");
  EXPECT_TRUE(HasLine(client.net.chat.JoinedText(), R"(Carl>-?\d+)"));
  ASSERT_TRUE(host.Frames([&] { return HasLine(host.view->chatLog, R"(Carl>-?\d+ -?\d+ -?\d+ -?\d+)"); }))
      << host.view->chatLog;
  EXPECT_FALSE(HasLine(host.net.chat.JoinedText(), "Carl>&&3 mine"));

  // The host's own && line is ordinary chat.
  host.Say("&&2 to all");
  ASSERT_TRUE(client.Frames([&] { return HasLine(client.net.chat.JoinedText(), "Hanna>&&2 to all"); }));

  // End on the client pauses around the restart and frees the fields.
  client.view->actions.startEnd();
  EXPECT_EQ(client.pauses, (std::vector<int>{1, 0}));
  EXPECT_EQ(client.view->texts[NetDialogControl::kStatus], "Push 'Start' to Hosting or Connecting");
  EXPECT_FALSE(client.view->readOnly[NetDialogControl::kUserName]);
  ASSERT_TRUE(host.Frames([&] { return host.view->players.size() == 1; }));
  EXPECT_TRUE(client.boxes.empty());
}

}  // namespace
