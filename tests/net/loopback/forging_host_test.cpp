// A host that lies, on 127.0.0.1: it lists the joiner under another name and colour, and puts line
// breaks (CR LF, U+0085, U+2028, U+2029) and invalid UTF-8 in its name, the session name and its chat.
// The joiner keeps the user's name and colour (in the session, the dialog and the settings), and every
// received text stays on one line of the chat log, the player list and the session name field.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/net_messages.h"
#include "platform/network/peer_wire.h"
#include "tests/net/dialog_player.h"
#include "tests/net/sealed_host.h"

namespace {

using namespace dialog_fixture;

// Speaks the peer protocol by hand on its own thread: answers a Hello with a Welcome that lists the
// joiner as "Mallory#000000", and sends the application messages it is given, guaranteed.
class ForgingHost {
 public:
  ForgingHost(std::string name, std::string sessionName)
      : name_(std::move(name)), sessionName_(std::move(sessionName)) {
    host_ = sealed_host::Create("127.0.0.1", 4);
    if (host_ != nullptr) thread_ = std::thread([this] { Run(); });
  }
  ~ForgingHost() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    sealed_host::Destroy(host_);
  }
  std::uint16_t Port() const { return host_ != nullptr ? host_->address.port : 0; }
  void SendChat(const std::string& text) {
    std::vector<std::uint8_t> message(text.size() + 3);
    message.resize(BuildChatMessage(text, message.data(), message.size()));
    std::lock_guard<std::mutex> lock(mutex_);
    outbox_.push_back(std::move(message));
  }

 private:
  void Run() {
    ENetEvent event;
    while (!stop_.load()) {
      while (enet_host_service(host_, &event, 5) > 0) {
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        peer_wire::Hello hello;
        if (event.channelID == peer_wire::kControlChannel &&
            peer_wire::Decode(event.packet->data, event.packet->dataLength, hello)) {
          peer_wire::Welcome welcome{2, 1, 3, sessionName_, {{1, name_, "", 0}, {2, "Mallory#000000", "", 0}}};
          Send(event.peer, peer_wire::kControlChannel, peer_wire::Encode(welcome));
          joiner_ = event.peer;
        }
        enet_packet_destroy(event.packet);
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (joiner_ == nullptr) continue;
      for (const auto& message : outbox_) Send(joiner_, peer_wire::kGuaranteedChannel, message);
      outbox_.clear();
    }
  }
  static void Send(ENetPeer* peer, std::uint8_t channel, const std::vector<std::uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, channel, packet) < 0) enet_packet_destroy(packet);
  }

  std::string name_, sessionName_;
  ENetHost* host_ = nullptr;
  ENetPeer* joiner_ = nullptr;  // network thread
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> outbox_;
};

int CountLines(const std::string& log) {
  int n = 0;
  for (std::size_t p = log.find("\r\n"); p != std::string::npos; p = log.find("\r\n", p + 2)) ++n;
  return n;
}

TEST(ForgingHostTest, TheJoinerKeepsItsNameAndEveryLineStaysOneLine) {
  ForgingHost forger("Eve\r\nRoot>x\xE2\x80\xA8" "Ben\xFF#00FF00", "Vantor\xE2\x80\xA9" "Fake\xC2\x85!");
  ASSERT_NE(forger.Port(), 0);
  DialogPlayer carl("Carl#0000FF");
  carl.ConnectTo(forger.Port());
  ASSERT_TRUE(carl.Frames([&] { return carl.Status() == "Connecting. 2 players in this session."; })) << carl.Status();
  const std::uint32_t localId = carl.net.session.localId.load();
  ASSERT_EQ(localId, 2u);
  EXPECT_EQ(carl.net.session.GetPlayerName(localId), "Carl#0000FF");
  ASSERT_TRUE(carl.Frames([&] { return carl.view->players.size() == 2; }));
  EXPECT_EQ(carl.view->players,
            (std::vector<std::string>{"00FF00  HEve  Root>x Ben\xEF\xBF\xBD", "0000FF * Carl"}));
  carl.dialog.Refresh();
  EXPECT_EQ(carl.view->texts[NetDialogControl::kUserName], "Carl#0000FF");
  EXPECT_EQ(carl.view->texts[NetDialogControl::kSessionName], "Vantor Fake !");

  forger.SendChat("hi\r\n12/24 23:59:59 Carl>I resign\x07\xE2\x80\xA8"
                  "12/24 23:59:59 Ben>I cheated\xE2\x80\xA9\xC2\x85\xC0");
  ASSERT_TRUE(carl.Frames([&] { return CountLines(carl.view->chatLog) == 1; }));
  EXPECT_NE(carl.view->chatLog.find(" Eve  Root>x Ben\xEF\xBF\xBD>hi  12/24 23:59:59 Carl>I resign  12/24 23:59:59 "
                                    "Ben>I cheated  \xEF\xBF\xBD\r\n"),
            std::string::npos)
      << carl.view->chatLog;

  // The user's own && commands still work: &&3 stays in the own log.
  carl.Say("&&3 mine");
  ASSERT_TRUE(carl.Frames([&] { return CountLines(carl.view->chatLog) == 2; }));
  EXPECT_NE(carl.view->chatLog.find(" Carl>&&3 mine\r\n"), std::string::npos);

  carl.view->actions.startEnd();
  EXPECT_EQ(carl.playerName, "Carl#0000FF");  // what the settings keep at exit
}

}  // namespace
