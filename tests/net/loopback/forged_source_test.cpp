// Datagrams forged into the established links of a session on 127.0.0.1, with the source address and
// port of one of the link's ends (a raw socket, where the test may open one) and from another port of
// the same address: a chat line and a vehicle state as Bob to Alice, "player left" and "player joined"
// as the host to Alice, and a disconnect as Alice to the host, each in every one of ENet's 64 link
// numbers and 4 sessions, without a seal and with a seal whose tag is made up. Each is dropped before
// the session sees it, and the session goes on unchanged.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/net_messages.h"
#include "platform/network/peer_session.h"
#include "platform/network/peer_wire.h"
#include "platform/network/seal_wire.h"
#include "tests/net/peer_fixture.h"
#include "tools/hostile_datagrams.h"

namespace {

using namespace peer_fixture;
using Bytes = std::vector<std::uint8_t>;

// UDP datagrams to 127.0.0.1 with any source port of 127.0.0.1, through a raw socket.
class RawForger {
 public:
  RawForger() : socket_(::socket(AF_INET, SOCK_RAW, IPPROTO_RAW)) {}
  ~RawForger() {
    if (socket_ >= 0) close(socket_);
  }
  RawForger(const RawForger&) = delete;
  RawForger& operator=(const RawForger&) = delete;
  bool Ok() const { return socket_ >= 0; }

  bool Send(std::uint16_t fromPort, std::uint16_t toPort, const Bytes& payload) {
    Bytes packet(sizeof(iphdr) + sizeof(udphdr) + payload.size());
    iphdr ip{};
    ip.version = 4;
    ip.ihl = 5;
    ip.ttl = 64;
    ip.protocol = IPPROTO_UDP;
    ip.tot_len = htons(static_cast<std::uint16_t>(packet.size()));
    ip.saddr = htonl(INADDR_LOOPBACK);
    ip.daddr = htonl(INADDR_LOOPBACK);
    udphdr udp{};
    udp.source = htons(fromPort);
    udp.dest = htons(toPort);
    udp.len = htons(static_cast<std::uint16_t>(sizeof(udphdr) + payload.size()));
    std::memcpy(packet.data(), &ip, sizeof ip);
    std::memcpy(packet.data() + sizeof ip, &udp, sizeof udp);
    std::memcpy(packet.data() + sizeof ip + sizeof udp, payload.data(), payload.size());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sendto(socket_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(packet.size());
  }

 private:
  int socket_;
};

// ENet's header for link number `slot` in session `session`.
Bytes Header(unsigned slot, unsigned session) {
  const auto field = static_cast<std::uint16_t>(slot | (session << ENET_PROTOCOL_HEADER_SESSION_SHIFT));
  return {static_cast<std::uint8_t>(field >> 8), static_cast<std::uint8_t>(field)};
}

// An unsequenced application or control message on `channel`: what ENet hands on as it comes.
Bytes Unsequenced(unsigned slot, unsigned session, std::uint8_t channel, const Bytes& message) {
  Bytes d = Header(slot, session);
  ENetProtocolSendUnsequenced c{};
  c.header.command = static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED) |
                     static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED);
  c.header.channelID = channel;
  c.unsequencedGroup = htons(static_cast<std::uint16_t>(1 + slot * 4 + session));
  c.dataLength = htons(static_cast<std::uint16_t>(message.size()));
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c);
  d.insert(d.end(), p, p + sizeof c);
  d.insert(d.end(), message.begin(), message.end());
  return d;
}

Bytes Disconnect(unsigned slot, unsigned session) {
  Bytes d = Header(slot, session);
  ENetProtocolDisconnect c{};
  c.header.command = ENET_PROTOCOL_COMMAND_DISCONNECT;
  c.header.channelID = 0xFF;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c);
  d.insert(d.end(), p, p + sizeof c);
  return d;
}

// The datagram behind a seal whose counter is fresh and whose tag is made up.
Bytes WithMadeUpSeal(Bytes d, std::mt19937& random) {
  seal_wire::Trailer t;
  t.form = seal_wire::Form::kSealed;
  t.counter = 1000000 + random();
  for (std::uint8_t& b : t.tag) b = static_cast<std::uint8_t>(random());
  const std::size_t payload = d.size();
  d.resize(payload + seal_wire::kMaxTrailer);
  d.resize(payload + seal_wire::WriteTrailer(t, d.data() + payload));
  return d;
}

class ForgedSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = HostOn(host_);
    ASSERT_EQ(Join(alice_, port_, "Alice"), ConnectResult::kConnected);
    ASSERT_EQ(Join(bob_, port_, "Bob"), ConnectResult::kConnected);
    for (Peer* p : {&host_, &alice_, &bob_}) ASSERT_TRUE(SeesPlayers(*p, 3));
    // Every link has carried messages both ways.
    ASSERT_TRUE(Delivers(bob_, alice_, "bob to alice"));
    ASSERT_TRUE(Delivers(alice_, bob_, "alice to bob"));
    ASSERT_TRUE(Delivers(alice_, host_, "alice to host"));
    ASSERT_TRUE(Delivers(host_, alice_, "host to alice"));
  }

  struct Forgery {
    std::string name;
    Peer* from;
    Peer* to;
    std::function<Bytes(unsigned slot, unsigned session)> datagram;
  };

  std::vector<Forgery> Forgeries() {
    std::vector<std::uint8_t> chat(64);
    chat.resize(BuildChatMessage("forged line", chat.data(), chat.size()));
    Bytes state(2 + 16);
    state[2] = 0x00;
    state[3] = 0x02;  // an absolute entry for chip 0, at the origin
    const PeerId bob = bob_.session.LocalId();
    const Bytes left = peer_wire::EncodeLeft(bob);
    const Bytes joined = peer_wire::Encode(peer_wire::Joined{77, 78, 1, "Bob#0000FF", "127.0.0.1:9"});
    return {
        {"chat line as Bob", &bob_, &alice_,
         [=](unsigned k, unsigned s) { return Unsequenced(k, s, peer_wire::kUnguaranteedChannel, chat); }},
        {"vehicle state as Bob", &bob_, &alice_,
         [=](unsigned k, unsigned s) { return Unsequenced(k, s, peer_wire::kUnguaranteedChannel, state); }},
        {"player left from the host", &host_, &alice_,
         [=](unsigned k, unsigned s) { return Unsequenced(k, s, peer_wire::kControlChannel, left); }},
        {"player joined from the host", &host_, &alice_,
         [=](unsigned k, unsigned s) { return Unsequenced(k, s, peer_wire::kControlChannel, joined); }},
        {"disconnect as Alice", &alice_, &host_, [](unsigned k, unsigned s) { return Disconnect(k, s); }},
    };
  }

  // Sends the forgery in every link number and session, 64 at a time, each batch once the target has
  // dropped the one before (so that none is lost in a full socket buffer).
  void Forge(const Forgery& f, bool madeUpSeal, const std::function<bool(std::uint16_t, std::uint16_t, const Bytes&)>& send) {
    std::mt19937 random(7);
    for (unsigned session = 0; session < 4; ++session) {
      const std::uint64_t before = f.to->session.Dropped().badSeals;
      for (unsigned slot = 0; slot < 64; ++slot) {
        Bytes d = f.datagram(slot, session);
        if (madeUpSeal) d = WithMadeUpSeal(std::move(d), random);
        ASSERT_TRUE(send(f.from->session.BoundPort(), f.to->session.BoundPort(), d));
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (f.to->session.Dropped().badSeals < before + 64 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_GE(f.to->session.Dropped().badSeals, before + 64);
    }
  }

  // Nothing forged reached a session: the same three players everywhere, nobody left or migrated, no
  // forged message received, and the links still carry messages.
  void ExpectUnchanged() {
    for (Peer* p : {&host_, &alice_, &bob_}) {
      std::lock_guard<std::mutex> lock(p->events.mutex);
      EXPECT_EQ(p->events.players.size(), 3u);
      EXPECT_TRUE(p->events.destroyed.empty());
      EXPECT_TRUE(p->events.migrated.empty());
      for (const auto& r : p->events.received) {
        EXPECT_EQ(r.second.find("forged"), std::string::npos);
        EXPECT_NE(r.second.substr(0, 2), std::string("\0\0", 2));
      }
      for (const auto& c : p->events.created) EXPECT_NE(c.id, 77u);
    }
    EXPECT_TRUE(Delivers(bob_, alice_, "bob to alice after"));
    EXPECT_TRUE(Delivers(alice_, host_, "alice to host after"));
  }

  Peer host_, alice_, bob_;
  std::uint16_t port_ = 0;
};

TEST_F(ForgedSourceTest, FromTheSameAddressAndAnotherPort) {
  HostileSender sender("127.0.0.1");
  ASSERT_TRUE(sender.Ok());
  for (const Forgery& f : Forgeries())
    for (const bool seal : {false, true}) {
      SCOPED_TRACE(f.name + (seal ? ", made-up seal" : ", no seal"));
      Forge(f, seal, [&](std::uint16_t, std::uint16_t to, const Bytes& d) { return sender.Send(to, d); });
    }
  ExpectUnchanged();
}

TEST_F(ForgedSourceTest, WithTheSourceAddressAndPortOfTheLinksOtherEnd) {
  RawForger forger;
  if (!forger.Ok()) GTEST_SKIP() << "no raw socket here (needs CAP_NET_RAW): forged source ports not tried";
  for (const Forgery& f : Forgeries())
    for (const bool seal : {false, true}) {
      SCOPED_TRACE(f.name + (seal ? ", made-up seal" : ", no seal"));
      Forge(f, seal, [&](std::uint16_t from, std::uint16_t to, const Bytes& d) { return forger.Send(from, to, d); });
    }
  ExpectUnchanged();
}

}  // namespace
