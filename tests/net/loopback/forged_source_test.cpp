// Datagrams forged into the established links of a session on 127.0.0.1, with the source address and
// port of one of the link's ends (a raw socket, where the test may open one) and from another port of
// the same address: a chat line and a vehicle state as Bob to Alice, "player left" and "player joined"
// as the host to Alice, and a disconnect as Alice to the host, each in every one of ENet's 64 link
// numbers and 4 sessions, without a seal and with a seal whose tag is made up. Each is dropped before
// the session sees it, and the session goes on unchanged.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/net_messages.h"
#include "platform/network/peer_session.h"
#include "platform/network/peer_wire.h"
#include "platform/network/seal_wire.h"
#include "tests/net/forged_datagrams.h"
#include "tests/net/peer_fixture.h"
#include "tools/hostile_datagrams.h"

namespace {

using namespace peer_fixture;
using Bytes = std::vector<std::uint8_t>;

using forged::RawForger;

// An unsequenced message to link number `slot` in session `session`.
Bytes Unsequenced(unsigned slot, unsigned session, std::uint8_t channel, const Bytes& message) {
  return forged::Unsequenced(forged::Header(slot, session), static_cast<std::uint16_t>(1 + slot * 4 + session), channel,
                             message);
}

// The datagram behind a seal whose counter is fresh and whose tag is made up.
Bytes WithMadeUpSeal(Bytes d, std::mt19937& random) {
  seal_wire::Trailer t;
  t.form = seal_wire::Form::kSealed;
  t.counter = 1000000 + random();
  for (std::uint8_t& b : t.tag) b = static_cast<std::uint8_t>(random());
  return forged::WithTrailer(std::move(d), t);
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
        {"disconnect as Alice", &alice_, &host_, [](unsigned k, unsigned s) { return forged::Disconnect(k, s); }},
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
