// Hostile input at a session's port on 127.0.0.1: datagrams too large for the peer protocol, random
// bytes and truncated headers leave the session playing and open to joins; links that never say who
// they are do not keep a newcomer out. (Floods of join requests: join_flood_test.cpp.)
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/peer_session.h"
#include "platform/network/peer_wire.h"
#include "tests/net/peer_fixture.h"
#include "tests/net/sealed_host.h"
#include "tools/hostile_datagrams.h"

namespace {

using namespace peer_fixture;
using Datagrams = std::vector<std::vector<std::uint8_t>>;

TEST(HostileInputTest, BadDatagramsLeaveTheSessionPlayingAndOpenToJoins) {
  Peer host, player;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(player, port, "Player"), ConnectResult::kConnected);
  ASSERT_TRUE(SeesPlayers(host, 2));

  HostileSender junk;
  ASSERT_TRUE(junk.Ok());
  Datagrams random;
  for (std::size_t size : {1u, 2u, 3u, 4u, 12u, 48u, 100u, 512u, 1400u, 4096u})
    random.push_back(junk.RandomBytes(size));
  const std::vector<std::pair<std::string, Datagrams>> cases = {
      {"4097 bytes", {junk.RandomBytes(4097)}},
      {"64 KB",
       {junk.RandomBytes(HostileSender::kLargestDatagram), std::vector<std::uint8_t>(HostileSender::kLargestDatagram)}},
      {"random bytes", random},
      {"truncated headers", junk.TruncatedHeaders()},
  };
  for (const auto& [name, datagrams] : cases) {
    SCOPED_TRACE(name);
    for (const auto& d : datagrams) {
      ASSERT_TRUE(junk.Send(port, d));
      ASSERT_TRUE(junk.Send(player.session.BoundPort(), d));
    }
    // States keep arriving both ways.
    ASSERT_TRUE(Delivers(player, host, "after " + name));
    ASSERT_TRUE(Delivers(host, player, "back after " + name));
    EXPECT_TRUE(host.session.Running());
    EXPECT_TRUE(player.session.Running());
  }
  Peer late;
  EXPECT_EQ(Join(late, port, "Late"), ConnectResult::kConnected);
  EXPECT_TRUE(SeesPlayers(player, 3));
  EXPECT_TRUE(Delivers(late, player, "from the late one"));

  for (Peer* p : {&host, &player}) {
    {
      std::lock_guard<std::mutex> lock(p->events.mutex);
      EXPECT_EQ(p->events.terminated, 0);
    }
    const PeerDropCounts dropped = p->session.Dropped();
    EXPECT_GE(dropped.socketErrors, 3u);  // the three datagrams larger than the protocol's buffer
    EXPECT_GE(dropped.badSeals, 3u);      // the truncated headers at least: no seal
  }
}

// Links from `address` to the session at `port` that finish their handshake and then say nothing, as
// a client that wants to keep others out would: one socket each.
class SilentLinks {
 public:
  SilentLinks(const char* address, std::uint16_t port, int count) {
    ENetAddress session{};
    enet_address_set_host_ip(&session, "127.0.0.1");
    session.port = port;
    for (int i = 0; i < count; ++i) {
      ENetHost* host = sealed_host::Create(address, 1);
      if (host == nullptr) return;
      hosts_.push_back(host);
      enet_host_connect(host, &session, peer_wire::kChannelCount, peer_wire::kJoinTag);
    }
    thread_ = std::thread([this] {
      ENetEvent event;
      while (!stop_.load()) {
        for (ENetHost* host : hosts_)
          while (enet_host_service(host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected_;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~SilentLinks() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (ENetHost* host : hosts_) sealed_host::Destroy(host);
  }
  bool Ok() const { return thread_.joinable(); }
  // Waits until at least `n` links have finished their handshake.
  bool WaitConnected(int n) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (connected_.load() < n && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return connected_.load() >= n;
  }

 private:
  std::vector<ENetHost*> hosts_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connected_{0};
};

TEST(HostileInputTest, OneAddressCannotHoldThePendingListShut) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  // 127.0.0.2 opens more silent links than the whole pending list holds; 127.0.0.3 sends connection
  // requests with guessed cookies about 1,000 a second. Neither gets more than its share.
  SilentLinks holder("127.0.0.2", port, 24);
  ASSERT_TRUE(holder.Ok());
  ASSERT_TRUE(holder.WaitConnected(4));
  std::atomic<bool> stop{false};
  std::atomic<int> forged{0};
  std::thread forger([&] {
    HostileSender sender("127.0.0.3");
    while (!stop.load()) {
      if (sender.Send(port, sender.SealedConnectRequest())) ++forged;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Far more forged requests than the session has room for links.
  while (forged.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Peer newcomer;
  EXPECT_EQ(Join(newcomer, port, "Newcomer"), ConnectResult::kConnected);
  EXPECT_TRUE(SeesPlayers(host, 2));
  stop = true;
  forger.join();
  EXPECT_GT(host.session.Dropped().refusedJoins, 0u);
}

TEST(HostileInputTest, WhenThePendingListIsFullTheLinkWaitingLongestMakesRoom) {
  PeerLimits limits = Loopback();
  limits.maxPendingJoins = 4;
  limits.maxPendingPerAddress = 4;
  Peer host(limits);
  const std::uint16_t port = HostOn(host);
  SilentLinks holder("127.0.0.2", port, 4);
  ASSERT_TRUE(holder.Ok());
  ASSERT_TRUE(holder.WaitConnected(4));
  Peer newcomer;
  EXPECT_EQ(Join(newcomer, port, "Newcomer"), ConnectResult::kConnected);
  EXPECT_TRUE(SeesPlayers(host, 2));
  EXPECT_GE(host.session.Dropped().refusedJoins, 1u);
}

// One address holds at most four slots without a player: its fifth link that says nothing pushes out
// the one waiting longest, while the list as a whole has room.
TEST(HostileInputTest, TheFifthSilentLinkFromOneAddressPushesOutTheFirst) {
  PeerLimits limits = Loopback();
  limits.pendingTimeoutMs = 600000;  // none leaves by its time while the test runs
  Peer host(limits);
  const std::uint16_t port = HostOn(host);
  SilentLinks four("127.0.0.2", port, 4);
  ASSERT_TRUE(four.Ok());
  ASSERT_TRUE(four.WaitConnected(4));
  EXPECT_EQ(host.session.Dropped().refusedJoins, 0u);
  SilentLinks fifth("127.0.0.2", port, 1);
  ASSERT_TRUE(fifth.Ok());
  ASSERT_TRUE(fifth.WaitConnected(1));
  EXPECT_EQ(host.session.Dropped().refusedJoins, 1u);
  // Another address still has its own four.
  SilentLinks other("127.0.0.3", port, 4);
  ASSERT_TRUE(other.Ok());
  ASSERT_TRUE(other.WaitConnected(4));
  EXPECT_EQ(host.session.Dropped().refusedJoins, 1u);
}

}  // namespace
