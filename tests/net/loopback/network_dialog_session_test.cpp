// Network dialogs in one session on 127.0.0.1, driven as a user would through their controls: Start,
// chat lines and their forms, the ping command, End, and what a player shows after it has become the
// host; a Connect that Esc cancels or that nobody answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "net/network_dialog.h"
#include "platform/time/clock.h"
#include "tests/net/dialog_player.h"
#include "tests/net/fake_dialog_view.h"

namespace {

using namespace dialog_fixture;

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
  EXPECT_TRUE(client.view->boxes.empty());
}

TEST(NetworkDialogSessionTest, AfterAMigrationTheNewHostShowsThePortItListensOn) {
  DialogPlayer host("Hanna"), carl("Carl");
  host.view->texts[NetDialogControl::kPort] = "0";
  host.view->actions.startEnd();
  const std::uint16_t oldPort = host.net.session.BoundPort();
  carl.ConnectTo(oldPort);
  ASSERT_TRUE(carl.Frames([&] { return carl.Status() == "Connecting. 2 players in this session."; })) << carl.Status();
  EXPECT_EQ(carl.view->texts[NetDialogControl::kPort], std::to_string(oldPort));

  host.view->actions.startEnd();  // the host leaves; Carl hosts on the port his session has bound
  ASSERT_TRUE(carl.Frames([&] { return carl.Status() == "Hosting. 1 players in this session."; })) << carl.Status();
  const std::string shownPort = carl.view->texts[NetDialogControl::kPort];
  EXPECT_EQ(shownPort, std::to_string(carl.net.session.BoundPort()));
  EXPECT_NE(shownPort, std::to_string(oldPort));
  EXPECT_EQ(carl.view->texts[NetDialogControl::kHostName], "127.0.0.1");
  EXPECT_TRUE(carl.view->Checked(NetDialogControl::kHost));
  EXPECT_EQ(carl.portNo, oldPort);  // the setting stays the user's

  // The shown port is where a newcomer finds the session.
  DialogPlayer dora("Dora");
  dora.ConnectTo(static_cast<std::uint16_t>(std::stoi(shownPort)));
  ASSERT_TRUE(dora.Frames([&] { return dora.Status() == "Connecting. 2 players in this session."; })) << dora.Status();
  ASSERT_TRUE(carl.Frames([&] { return carl.view->players.size() == 2; }));
}

// A UDP port on 127.0.0.1 that takes every datagram and answers none, as a host that has gone away.
class SilentPort {
 public:
  SilentPort() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_ >= 0 && bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    if (socket_ >= 0) close(socket_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

TEST(NetworkDialogSessionTest, EscCancelsAConnectWithoutABoxAndAFailedConnectShowsItsBoxOverTheDialog) {
  SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  PeerLimits quick = Loopback();
  quick.connectTimeoutMs = 500;
  enum class Esc { kWhileWaiting, kAfterTheJoinFailed, kNone };
  for (const Esc esc : {Esc::kWhileWaiting, Esc::kAfterTheJoinFailed, Esc::kNone}) {
    SCOPED_TRACE(static_cast<int>(esc));
    DialogPlayer lonely("Lonely", quick);
    lonely.ConnectTo(silent.Port());
    EXPECT_EQ(lonely.Status(), "Wait...('Esc' to Cancel) ");
    EXPECT_NE(lonely.net.session.BoundPort(), 0);
    if (esc == Esc::kWhileWaiting) lonely.view->actions.escape();
    if (esc == Esc::kAfterTheJoinFailed) {
      // The join has timed out, but no frame has shown it yet: the dialog still shows the wait.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (lonely.net.session.connectPending.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(lonely.Status(), "Wait...('Esc' to Cancel) ");
      lonely.view->actions.escape();
    }
    ASSERT_TRUE(lonely.Frames([&] { return lonely.Status() == "Push 'Start' to Hosting or Connecting"; }))
        << lonely.Status();
    // A few more frames: a box would come with the frame after the join ended.
    for (int i = 0; i < 3; ++i) lonely.dialog.FrameWork(lonely.clock.Milliseconds());
    if (esc != Esc::kNone) {
      EXPECT_TRUE(lonely.view->boxes.empty());
    } else {
      EXPECT_EQ(lonely.view->boxes, (std::vector<std::string>{"Vantor Network: Failed to connect session."}));
      EXPECT_EQ(lonely.view->icons, (std::vector<MessageIcon>{MessageIcon::Warning}));
    }
    // The attempt's socket is closed with it.
    EXPECT_TRUE(lonely.Frames([&] { return lonely.net.session.BoundPort() == 0; }));
  }
}

}  // namespace
