// A member of the session, told a newcomer's address by the host, answers the newcomer's handshake with
// Alice in Alice's place, from Alice's address and port (a raw socket), 100 times a second from the
// newcomer's start on, while Alice is 50 ms of round trip away: challenges with nonces and cookies of its
// own, and, once the newcomer has shown it a public key and a nonce on its link to the member, a
// challenge with that nonce and its own cookie and an accept keyed with them, to each of the newcomer's
// first link numbers in turn. The newcomer takes none of them: it links to Alice as ever, and each
// hears the other's lines.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "platform/network/seal_wire.h"
#include "tests/net/forged_datagrams.h"
#include "tests/net/nat_relay.h"
#include "tests/net/peer_fixture.h"

namespace {

using namespace peer_fixture;
using Bytes = std::vector<std::uint8_t>;

// What the member's own socket was shown by the newcomer: the hello on the newcomer's link to it.
std::optional<seal_wire::Trailer> HelloFrom(NatRelay& memberSocket, std::uint16_t port) {
  for (const auto& d : memberSocket.Seen()) {
    if (d.outward || d.remotePort != port) continue;
    const auto t = seal_wire::ReadTrailer(d.bytes.data(), d.bytes.size());
    if (t && t->form == seal_wire::Form::kHello) return t;
  }
  return std::nullopt;
}

class Forger {
 public:
  Forger(forged::RawForger& raw, NatRelay& eyes, std::uint16_t asPort, std::uint16_t toPort)
      : raw_(raw), eyes_(eyes), asPort_(asPort), toPort_(toPort), thread_([this] { Run(); }) {}
  ~Forger() {
    stop_ = true;
    thread_.join();
  }
  int Sent() const { return sent_.load(); }

 private:
  void Run() {
    std::mt19937 random(53);
    const seal_wire::KeyPair own = seal_wire::NewKeyPair();
    seal_wire::Cookie cookie{};
    for (std::uint8_t& b : cookie) b = static_cast<std::uint8_t>(random());
    std::uint64_t counter = 1;
    for (unsigned tick = 0; !stop_.load(); ++tick) {
      seal_wire::Trailer challenge;
      challenge.form = seal_wire::Form::kChallenge;
      for (std::uint8_t& b : challenge.nonce) b = static_cast<std::uint8_t>(random());
      challenge.cookie = cookie;
      Send(forged::WithTrailer({}, challenge));
      if (const auto shown = HelloFrom(eyes_, toPort_)) {
        challenge.nonce = shown->nonce;
        Send(forged::WithTrailer({}, challenge));
        seal_wire::LinkKeys keys;
        if (seal_wire::DeriveLinkKeys(false, own, shown->publicKey, shown->nonce, keys))
          Send(forged::Sealed(forged::Header(tick % 4, 0), keys.send, counter++, &own.publicKey));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void Send(const Bytes& d) {
    if (raw_.Send(asPort_, toPort_, d)) ++sent_;
  }

  forged::RawForger& raw_;
  NatRelay& eyes_;
  std::uint16_t asPort_, toPort_;
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  std::thread thread_;
};

TEST(ForgedAnswersTest, AMemberCannotAnswerANewcomersHandshakeInAnotherMembersPlace) {
  forged::RawForger raw;
  if (!raw.Ok()) GTEST_SKIP() << "no raw socket here (needs CAP_NET_RAW): answers from Alice's port not forged";
  Peer host, alice, mallory, bob;
  const std::uint16_t port = HostOn(host);
  NatRelay far(25);  // in front of Alice
  ASSERT_TRUE(far.Ok());
  ASSERT_EQ(Join(alice, far.FrontFor(port), "Alice"), ConnectResult::kConnected);
  NatRelay malloryEyes;  // what reaches Mallory's socket
  ASSERT_TRUE(malloryEyes.Ok());
  ASSERT_EQ(Join(mallory, malloryEyes.FrontFor(port), "Mallory"), ConnectResult::kConnected);
  for (Peer* p : {&host, &alice, &mallory}) ASSERT_TRUE(SeesPlayers(*p, 3));

  ASSERT_TRUE(bob.session.Connect("127.0.0.1", port, "Bob"));
  const std::uint16_t bobPort = bob.session.BoundPort();
  ASSERT_NE(bobPort, 0);
  Forger forger(raw, malloryEyes, far.OuterPort(), bobPort);
  ASSERT_TRUE(bob.events.WaitFor([&] { return !bob.events.results.empty(); }));
  {
    std::lock_guard<std::mutex> lock(bob.events.mutex);
    ASSERT_EQ(bob.events.results.front(), ConnectResult::kConnected);
  }
  ASSERT_TRUE(SeesPlayers(bob, 4));
  // The forgeries keep coming (each dropped by Bob's seal) while Alice and Bob talk.
  ASSERT_TRUE(Soon([&] { return HelloFrom(malloryEyes, bobPort).has_value() && forger.Sent() >= 300; }));
  EXPECT_TRUE(Delivers(alice, bob, "alice to bob"));
  EXPECT_TRUE(Delivers(bob, alice, "bob to alice"));
  EXPECT_GE(bob.session.Dropped().badSeals, 200u);
  std::lock_guard<std::mutex> lock(bob.events.mutex);
  EXPECT_EQ(bob.events.players.size(), 4u);
  EXPECT_TRUE(bob.events.destroyed.empty());
}

}  // namespace
