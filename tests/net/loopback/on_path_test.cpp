// Someone on the path of a link (a relay in front of one end) reads every datagram of its handshake
// (the requester's public key and nonce in the clear) and, once the link is up, sends an accept of its
// own from the other end's address, keyed with what it read and carrying a chat line, then more lines
// under those keys: from the host's address to Bob, and from Alice's address to Bob on Bob's link to
// her. The link's keys stay as they were agreed: no forged line is shown, and Bob stays in the session
// and goes on hearing the real end. A genuine datagram that the path sends again is dropped as seen.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "net/net_messages.h"
#include "platform/network/peer_wire.h"
#include "platform/network/seal_wire.h"
#include "tests/net/forged_datagrams.h"
#include "tests/net/nat_relay.h"
#include "tests/net/peer_fixture.h"

namespace {

using namespace peer_fixture;
using Bytes = std::vector<std::uint8_t>;

std::optional<seal_wire::Trailer> TrailerOf(const Bytes& d) { return seal_wire::ReadTrailer(d.data(), d.size()); }

bool HasForm(const NatRelay::Datagram& d, seal_wire::Form form) {
  const auto t = TrailerOf(d.bytes);
  return t && t->form == form;
}

// What the eavesdropper read on the path: the requester's hello and a sealed datagram to the requester,
// whose header names the requester's link number and session.
struct Overheard {
  seal_wire::Trailer hello;
  Bytes header;
};

// Sends the forged accept (with the first line) and two sealed lines from the other end's address, and
// waits until the victim has either dropped all three or shown a forged line.
void ForgeLines(const Overheard& heard, const std::string& text, Peer& victim,
                const std::function<bool(const Bytes&)>& sendFromTheOtherEnd) {
  const seal_wire::KeyPair own = seal_wire::NewKeyPair();
  seal_wire::LinkKeys keys;
  ASSERT_TRUE(seal_wire::DeriveLinkKeys(false, own, heard.hello.publicKey, heard.hello.nonce, keys));
  const std::uint64_t before = victim.session.Dropped().badSeals;
  // Counters far ahead of the link's, so that none is refused as seen.
  constexpr std::uint64_t kFirst = std::uint64_t{1} << 40;
  for (std::uint64_t counter = kFirst; counter < kFirst + 3; ++counter) {
    Bytes chat(text.size() + 3);
    chat.resize(BuildChatMessage(text, chat.data(), chat.size()));
    const Bytes d = forged::Unsequenced(heard.header, static_cast<std::uint16_t>(100 + counter - kFirst),
                                        peer_wire::kUnguaranteedChannel, chat);
    ASSERT_TRUE(
        sendFromTheOtherEnd(forged::Sealed(d, keys.send, counter, counter == kFirst ? &own.publicKey : nullptr)));
  }
  auto shown = [&] {
    for (const auto& r : victim.events.received)
      if (r.second.find(text) != std::string::npos) return true;
    return false;
  };
  auto shownNow = [&] {
    std::lock_guard<std::mutex> lock(victim.events.mutex);
    return shown();
  };
  EXPECT_TRUE(Soon([&] { return shownNow() || victim.session.Dropped().badSeals >= before + 3; }));
  EXPECT_FALSE(shownNow());
}

// Bob is still in the session with the same three players and hears `other`, and `other` hears him.
void ExpectStillLinked(Peer& bob, Peer& other, std::size_t players) {
  EXPECT_TRUE(Delivers(other, bob, "the real one to bob"));
  EXPECT_TRUE(Delivers(bob, other, "bob to the real one"));
  std::lock_guard<std::mutex> lock(bob.events.mutex);
  EXPECT_EQ(bob.events.players.size(), players);
  EXPECT_TRUE(bob.events.destroyed.empty());
  EXPECT_TRUE(bob.events.migrated.empty());
}

TEST(OnPathTest, AnAcceptFromTheHostsAddressAfterTheJoinChangesNoKeys) {
  Peer host, alice, bob;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(alice, port, "Alice"), ConnectResult::kConnected);
  NatRelay path;  // in front of Bob
  ASSERT_TRUE(path.Ok());
  const std::uint16_t hostSeenByBob = path.FrontFor(port);
  ASSERT_EQ(Join(bob, hostSeenByBob, "Bob"), ConnectResult::kConnected);
  for (Peer* p : {&host, &alice, &bob}) ASSERT_TRUE(SeesPlayers(*p, 3));
  ASSERT_TRUE(Delivers(host, bob, "host to bob"));

  Overheard heard;
  NatRelay::Datagram d;
  ASSERT_TRUE(path.Find([&](const auto& x) { return x.outward && HasForm(x, seal_wire::Form::kHello); }, d));
  heard.hello = *TrailerOf(d.bytes);
  ASSERT_TRUE(path.Find([&](const auto& x) { return !x.outward && HasForm(x, seal_wire::Form::kSealed); }, d));
  heard.header = forged::LinkHeader(d.bytes);

  ForgeLines(heard, "I am the host: the session is over, everybody leave", bob,
             [&](const Bytes& b) { return path.SendToPeer(port, b); });
  ExpectStillLinked(bob, host, 3);
}

TEST(OnPathTest, AnAcceptFromAMembersAddressOnANewcomersLinkChangesNoKeys) {
  Peer host, alice, bob;
  const std::uint16_t port = HostOn(host);
  NatRelay path;  // in front of Alice: Bob's link to her passes it
  ASSERT_TRUE(path.Ok());
  ASSERT_EQ(Join(alice, path.FrontFor(port), "Alice"), ConnectResult::kConnected);
  ASSERT_EQ(Join(bob, port, "Bob"), ConnectResult::kConnected);
  for (Peer* p : {&host, &alice, &bob}) ASSERT_TRUE(SeesPlayers(*p, 3));
  ASSERT_TRUE(Delivers(alice, bob, "alice to bob"));

  const std::uint16_t bobPort = bob.session.BoundPort();
  Overheard heard;
  NatRelay::Datagram d;
  ASSERT_TRUE(path.Find(
      [&](const auto& x) { return !x.outward && x.remotePort == bobPort && HasForm(x, seal_wire::Form::kHello); }, d));
  heard.hello = *TrailerOf(d.bytes);
  ASSERT_TRUE(path.Find(
      [&](const auto& x) { return x.outward && x.remotePort == bobPort && HasForm(x, seal_wire::Form::kSealed); }, d));
  heard.header = forged::LinkHeader(d.bytes);

  ForgeLines(heard, "I am Alice: I resign", bob, [&](const Bytes& b) { return path.SendToRemote(bobPort, b); });
  ExpectStillLinked(bob, alice, 3);
}

TEST(OnPathTest, AGenuineDatagramSentAgainIsDroppedAsSeen) {
  Peer host, alice, bob;
  const std::uint16_t port = HostOn(host);
  NatRelay path;  // in front of Alice
  ASSERT_TRUE(path.Ok());
  ASSERT_EQ(Join(alice, path.FrontFor(port), "Alice"), ConnectResult::kConnected);
  ASSERT_EQ(Join(bob, port, "Bob"), ConnectResult::kConnected);
  for (Peer* p : {&host, &alice, &bob}) ASSERT_TRUE(SeesPlayers(*p, 3));
  const std::string line = "alice to bob, once";
  ASSERT_TRUE(Delivers(alice, bob, line));

  const std::uint16_t bobPort = bob.session.BoundPort();
  NatRelay::Datagram d;
  ASSERT_TRUE(path.Find(
      [&](const auto& x) {
        return x.outward && x.remotePort == bobPort && HasForm(x, seal_wire::Form::kSealed) &&
               std::search(x.bytes.begin(), x.bytes.end(), line.begin(), line.end()) != x.bytes.end();
      },
      d));
  // Sent again, in place of datagrams that follow it, and after them.
  constexpr int kCopies = 3;
  const std::uint64_t before = bob.session.Dropped().badSeals;
  for (int i = 0; i < kCopies; ++i) ASSERT_TRUE(path.SendToRemote(bobPort, d.bytes));
  EXPECT_TRUE(Soon([&] { return bob.session.Dropped().badSeals >= before + kCopies; }));
  ExpectStillLinked(bob, alice, 3);
}

}  // namespace
