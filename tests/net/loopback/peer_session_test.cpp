// PeerSession between sessions of this process on 127.0.0.1: admission, ids in join order, the
// player limit, the program check, host migration, messages, cancel and close.
#include "platform/network/peer_session.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/peer_wire.h"
#include "platform/network/seal_wire.h"
#include "tests/net/peer_fixture.h"
#include "tests/net/plain_socket.h"
#include "tools/hostile_datagrams.h"

namespace {

using namespace peer_fixture;

TEST(PeerSessionTest, ThreePeersSeeTheSamePlayersInJoinOrder) {
  Peer host, a, b;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(a, port, "Alice#FF0000"), ConnectResult::kConnected);
  ASSERT_EQ(Join(b, port, "Bob"), ConnectResult::kConnected);
  for (Peer* p : {&host, &a, &b}) ASSERT_TRUE(SeesPlayers(*p, 3));
  const std::vector<PeerId> expected = {1, 2, 3};
  for (Peer* p : {&host, &a, &b}) EXPECT_EQ(p->session.Players(), expected);
  EXPECT_EQ(a.session.LocalId(), 2u);
  EXPECT_EQ(b.session.LocalId(), 3u);
  EXPECT_EQ(b.session.HostId(), 1u);
  EXPECT_EQ(b.session.PlayerName(2), "Alice#FF0000");
  EXPECT_EQ(a.session.PlayerName(3), "Bob");
  EXPECT_EQ(b.session.SessionName(), "Vantor");
  // The joiner reports itself first.
  EXPECT_TRUE(b.events.created.front().local);
  EXPECT_EQ(b.events.created.front().id, 3u);
}

TEST(PeerSessionTest, MessagesReachOneOrAllButNeverTheSender) {
  Peer host, a, b;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(a, port, "A"), ConnectResult::kConnected);
  ASSERT_EQ(Join(b, port, "B"), ConnectResult::kConnected);
  for (Peer* p : {&host, &a, &b}) ASSERT_TRUE(SeesPlayers(*p, 3));
  // The mesh link between a and b may still be coming up: send until it carries.
  const std::string all = "to all";
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until;) {
    a.session.Send(0, reinterpret_cast<const std::uint8_t*>(all.data()), all.size(), SendMode::kUnguaranteed);
    if (b.events.WaitFor([&] { return !b.events.received.empty(); }, 20)) break;
  }
  ASSERT_TRUE(b.events.WaitFor([&] { return !b.events.received.empty(); }));
  ASSERT_TRUE(host.events.WaitFor([&] { return !host.events.received.empty(); }));
  EXPECT_EQ(b.events.received.front(), (std::pair<PeerId, std::string>{2, all}));
  EXPECT_TRUE(a.events.received.empty());

  const std::string one = "to the host";
  b.session.Send(1, reinterpret_cast<const std::uint8_t*>(one.data()), one.size(), SendMode::kGuaranteed);
  ASSERT_TRUE(host.events.WaitFor([&] {
    for (const auto& r : host.events.received)
      if (r.second == one) return r.first == 3u;
    return false;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> lock(a.events.mutex);
  for (const auto& r : a.events.received) EXPECT_NE(r.second, one);
}

TEST(PeerSessionTest, The31stPlayerIsRefused) {
  std::vector<std::unique_ptr<Peer>> peers;
  peers.push_back(std::make_unique<Peer>());
  const std::uint16_t port = HostOn(*peers[0]);
  for (int i = 1; i < 30; ++i) {
    peers.push_back(std::make_unique<Peer>());
    ASSERT_EQ(Join(*peers.back(), port, "P" + std::to_string(i)), ConnectResult::kConnected) << i;
  }
  ASSERT_TRUE(SeesPlayers(*peers[0], 30));
  ASSERT_TRUE(SeesPlayers(*peers[29], 30));
  Peer late;
  EXPECT_EQ(Join(late, port, "late"), ConnectResult::kSessionFull);
  EXPECT_EQ(late.session.LocalId(), 0u);
  EXPECT_EQ(peers[0]->session.Players().size(), 30u);
}

// Players behind one address (one machine or one NAT) that all ask at once: the bounds on one
// address's handshakes and unheard players cost them tries, and every one gets in.
TEST(PeerSessionTest, PlayersBehindOneAddressJoiningAtOnceAllGetIn) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  PeerLimits limits = Loopback();
  limits.connectTimeoutMs = 10000;
  std::vector<std::unique_ptr<Peer>> players;
  for (int i = 0; i < 12; ++i) players.push_back(std::make_unique<Peer>(limits));
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(players[i]->session.Connect("127.0.0.1", port, "P" + std::to_string(i)));
  for (auto& p : players) {
    EXPECT_TRUE(p->events.WaitFor([&] { return !p->events.results.empty(); }));
    std::lock_guard<std::mutex> lock(p->events.mutex);
    EXPECT_EQ(p->events.results, std::vector<ConnectResult>{ConnectResult::kConnected});
  }
  EXPECT_TRUE(SeesPlayers(host, 13));
  for (auto& p : players) EXPECT_TRUE(SeesPlayers(*p, 13));
}

TEST(PeerSessionTest, AnotherProgramIsRefused) {
  Peer host;
  Peer other(Loopback(), Program(2));
  const std::uint16_t port = HostOn(host);
  EXPECT_EQ(Join(other, port, "X"), ConnectResult::kWrongProgram);
  EXPECT_EQ(host.session.Players().size(), 1u);
}

// A peer of an older protocol sends its connection request without a seal: it is told to stop waiting
// (its link ends with a disconnect long before its own time-out) and the host keeps nothing for it.
TEST(PeerSessionTest, APeerWithoutTheSealIsToldToStopWaiting) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  ENetAddress local{};
  enet_address_set_host_ip(&local, "127.0.0.1");
  ENetHost* old = enet_host_create(&local, 1, peer_wire::kChannelCount, 0, 0);
  ASSERT_NE(old, nullptr);
  ENetAddress to = local;
  to.port = port;
  ENetPeer* link = enet_host_connect(old, &to, peer_wire::kChannelCount, peer_wire::kJoinTag);
  ASSERT_NE(link, nullptr);
  enet_peer_timeout(link, 0, 600000, 600000);
  ENetEvent event{};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (event.type == ENET_EVENT_TYPE_NONE && std::chrono::steady_clock::now() < until)
    if (enet_host_service(old, &event, 10) < 0) break;
  EXPECT_EQ(event.type, ENET_EVENT_TYPE_DISCONNECT);
  enet_host_destroy(old);
  EXPECT_EQ(host.session.Players().size(), 1u);
}

// The request of the protocol's previous version: its hello was a public key and a cookie behind the
// request, and its footer "VS", 1, 2. It is told at once, for its link number, to stop waiting.
TEST(PeerSessionTest, APeerOfThePreviousVersionIsToldToStopWaiting) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  PlainSocket old;
  ASSERT_NE(old.Port(), 0);
  std::vector<std::uint8_t> request = ConnectRequestBytes(0x2A);
  request.resize(request.size() + seal_wire::kPublicKeySize + seal_wire::kCookieSize, 0x11);
  request.insert(request.end(), {'V', 'S', 1, 2});
  ASSERT_TRUE(old.Send(port, request));
  std::vector<std::uint8_t> answer;
  std::uint16_t from = 0;
  ASSERT_TRUE(old.Receive(answer, from, 60000));
  EXPECT_EQ(from, port);
  ASSERT_EQ(answer.size(), 2 + sizeof(ENetProtocolDisconnect));
  EXPECT_EQ(answer[0], 0x00);
  EXPECT_EQ(answer[1], 0x2A);  // the link number the request gave (its connect id modulo 64)
  EXPECT_EQ(answer[2] & ENET_PROTOCOL_COMMAND_MASK, ENET_PROTOCOL_COMMAND_DISCONNECT);
  EXPECT_EQ(host.session.Players().size(), 1u);
}

TEST(PeerSessionTest, WhenTheHostLeavesTheOldestPlayerHosts) {
  Peer host, a, b;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(a, port, "A"), ConnectResult::kConnected);
  ASSERT_EQ(Join(b, port, "B"), ConnectResult::kConnected);
  for (Peer* p : {&host, &a, &b}) ASSERT_TRUE(SeesPlayers(*p, 3));
  host.session.Close();
  for (Peer* p : {&a, &b}) {
    ASSERT_TRUE(p->events.WaitFor([&] { return !p->events.migrated.empty(); }));
    EXPECT_EQ(p->events.migrated.front(), 2u);
    EXPECT_EQ(p->session.HostId(), 2u);
    EXPECT_EQ(p->session.Players(), (std::vector<PeerId>{2, 3}));
  }
  // The new host admits the next player with a fresh id.
  Peer c;
  ASSERT_EQ(Join(c, a.session.BoundPort(), "C"), ConnectResult::kConnected);
  ASSERT_TRUE(SeesPlayers(b, 3));
  EXPECT_EQ(c.session.LocalId(), 4u);
  EXPECT_EQ(b.session.Players(), (std::vector<PeerId>{2, 3, 4}));
}

TEST(PeerSessionTest, APlayerThatLeavesIsDestroyedEverywhere) {
  Peer host, a, b;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(a, port, "A"), ConnectResult::kConnected);
  ASSERT_EQ(Join(b, port, "B"), ConnectResult::kConnected);
  for (Peer* p : {&host, &a, &b}) ASSERT_TRUE(SeesPlayers(*p, 3));
  a.session.Close();
  for (Peer* p : {&host, &b}) ASSERT_TRUE(SeesPlayers(*p, 2));
  EXPECT_EQ(b.session.Players(), (std::vector<PeerId>{1, 3}));
  // End and rejoin: a new id.
  ASSERT_EQ(Join(a, port, "A"), ConnectResult::kConnected);
  EXPECT_EQ(a.session.LocalId(), 4u);
  ASSERT_TRUE(SeesPlayers(b, 3));
}

TEST(PeerSessionTest, ConnectWithoutHostEndsByCancelOrTimeOut) {
  Peer lonely;
  // A port nobody listens on: the bound port of a closed session.
  Peer probe;
  const std::uint16_t port = HostOn(probe);
  probe.session.Close();
  ASSERT_TRUE(lonely.session.Connect("127.0.0.1", port, "L"));
  lonely.session.CancelConnect();
  ASSERT_TRUE(lonely.events.WaitFor([&] { return !lonely.events.results.empty(); }));
  EXPECT_EQ(lonely.events.results.back(), ConnectResult::kCancelled);

  PeerLimits quick = Loopback();
  quick.connectTimeoutMs = 300;
  Peer impatient(quick);
  EXPECT_EQ(Join(impatient, port, "I"), ConnectResult::kNoAnswer);
  // The network thread ends by itself after a failed join.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (impatient.session.Running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(impatient.session.Running());
}

TEST(PeerSessionTest, CloseJoinsTheThreadAndReportsNothingMore) {
  Peer host, a;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(a, port, "A"), ConnectResult::kConnected);
  a.session.Close();
  EXPECT_FALSE(a.session.Running());
  EXPECT_EQ(a.session.LocalId(), 0u);
  EXPECT_TRUE(a.session.Players().empty());
  const std::size_t events = a.events.created.size() + a.events.destroyed.size();
  host.session.Close();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(a.events.created.size() + a.events.destroyed.size(), events);
}

}  // namespace
