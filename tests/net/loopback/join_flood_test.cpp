// Floods of join requests at a host on 127.0.0.1 while three genuine players join one after another:
// joiners that say Hello and go deaf at once (refused for an older version, or admitted), handshakes
// left half-open, from the joiners' own address and from 20 others, and connection
// requests sent with the joiners' own address by someone who cannot receive there, straight and behind
// a relay that delays every datagram 25 ms each way. Every genuine join gets in.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/peer_session.h"
#include "platform/network/peer_wire.h"
#include "tests/net/nat_relay.h"
#include "tests/net/peer_fixture.h"
#include "tests/net/sealed_host.h"
#include "tools/hostile_datagrams.h"

namespace {

using namespace peer_fixture;
using Clock = std::chrono::steady_clock;

// Runs `step` about `perSecond` times a second on its own thread until destroyed; counts the steps.
class Pacer {
 public:
  template <typename Step>
  Pacer(int perSecond, Step step)
      : thread_([this, perSecond, step]() mutable {
          const auto interval = std::chrono::microseconds(1000000 / perSecond);
          auto next = Clock::now();
          while (!stop_.load()) {
            while (Clock::now() >= next && !stop_.load()) {
              step();
              ++count_;
              next += interval;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~Pacer() {
    stop_ = true;
    thread_.join();
  }
  bool WaitFor(int n) const {
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (count_.load() < n && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return count_.load() >= n;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  std::thread thread_;
};

// Joiners from `addresses` (in turn) that go deaf: each is a socket of its own, closed without a
// goodbye the moment its link is up at its end, after it has said `hello`; without one, before it has
// even acknowledged the host's answer, so that the host holds a handshake left half-open. One is started
// every call of Step().
class DeafJoiners {
 public:
  enum class Hello : std::uint8_t { kNone, kOlderVersion, kValid };
  DeafJoiners(std::vector<std::string> addresses, std::uint16_t port, Hello hello)
      : addresses_(std::move(addresses)), hello_(hello) {
    enet_address_set_host_ip(&session_, "127.0.0.1");
    session_.port = port;
  }
  ~DeafJoiners() {
    for (Joiner& j : joiners_) sealed_host::Destroy(j.host);
  }
  // Starts one more joiner and drives the others a step.
  void Step() {
    const std::string& address = addresses_[started_++ % addresses_.size()];
    ENetHost* host = sealed_host::Create(address.c_str(), 1);
    if (host != nullptr && enet_host_connect(host, &session_, peer_wire::kChannelCount, peer_wire::kJoinTag) != nullptr)
      joiners_.push_back({host, Clock::now()});
    else sealed_host::Destroy(host);
    std::erase_if(joiners_, [this](Joiner& j) { return Drive(j); });
  }
  // Links that came up (and said their Hello, if any).
  int LinksUp() const { return linksUp_.load(); }

 private:
  struct Joiner {
    ENetHost* host;
    Clock::time_point started;
  };
  // True when the joiner is gone: it has said its Hello, or waited too long for the link.
  bool Drive(Joiner& j) {
    ENetEvent event;
    while (enet_host_service(j.host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type != ENET_EVENT_TYPE_CONNECT) continue;
      if (hello_ != Hello::kNone) {
        const PeerProgramId program = Program();
        const std::uint16_t version = hello_ == Hello::kValid ? program.version : program.version - 1;
        const auto hello = peer_wire::Encode(peer_wire::Hello{program.guid, version, "Deaf"});
        enet_peer_send(event.peer, peer_wire::kControlChannel,
                       enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(j.host);
      }
      ++linksUp_;
      sealed_host::Destroy(j.host);
      return true;
    }
    if (Clock::now() - j.started < std::chrono::seconds(2)) return false;
    sealed_host::Destroy(j.host);
    return true;
  }

  std::vector<std::string> addresses_;
  Hello hello_;
  std::size_t started_ = 0;
  ENetAddress session_{};
  std::vector<Joiner> joiners_;
  std::atomic<int> linksUp_{0};
};

// Three players join one after another (each leaves before the next), at `port` or through a relay of
// its own in front of the joiner that holds every datagram `delay` each way.
void ThreeJoinsGetIn(std::uint16_t port, std::chrono::milliseconds delay) {
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("join " + std::to_string(i + 1));
    // The relay outlives the joiner, so that its goodbye reaches the host.
    std::optional<NatRelay> relay;
    std::uint16_t joinAt = port;
    if (delay.count() > 0) {
      relay.emplace(static_cast<int>(delay.count()));
      ASSERT_TRUE(relay->Ok());
      joinAt = relay->FrontFor(port);
      ASSERT_NE(joinAt, 0);
    }
    PeerLimits limits = Loopback();
    limits.connectTimeoutMs = 10000;
    Peer joiner(limits);
    EXPECT_EQ(Join(joiner, joinAt, "Joiner"), ConnectResult::kConnected);
  }
}

std::vector<std::string> Addresses(int first, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("127.0.0." + std::to_string(first + i));
  return out;
}

// Joiners that finish their handshake and go deaf, started `perSecond` from `addresses`, hold no place
// that a genuine joiner needs: three joins get in, each within 10 s.
void DeafJoinersKeepNoOneOut(std::vector<std::string> addresses, int perSecond, DeafJoiners::Hello hello) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  DeafJoiners deaf(std::move(addresses), port, hello);
  Pacer flood(perSecond, [&] { deaf.Step(); });
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (deaf.LinksUp() < perSecond && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(deaf.LinksUp(), perSecond);  // a second of the flood has reached the host
  ThreeJoinsGetIn(port, std::chrono::milliseconds(0));
  if (hello == DeafJoiners::Hello::kValid) {
    EXPECT_GT(host.session.Dropped().refusedJoins, 0u);  // deaf players were pushed out
  }
}

TEST(JoinFloodTest, DeafJoinersRefusedForAnOlderVersionHoldNoPlace) {
  DeafJoinersKeepNoOneOut({"127.0.0.2"}, 100, DeafJoiners::Hello::kOlderVersion);
}

// Admitted players that never acknowledge their Welcome: at most four of one address at once, each
// gone after a few seconds, and the first to go when the session is full.
TEST(JoinFloodTest, AdmittedJoinersThatGoDeafHoldNoPlace) {
  DeafJoinersKeepNoOneOut({"127.0.0.2"}, 100, DeafJoiners::Hello::kValid);
}

// Handshakes left half-open, from the address the genuine joiners use (one machine or one NAT) and
// from 20 others: the ones that have waited longest make room, and a genuine handshake pushed out
// asks again.
TEST(JoinFloodTest, HalfOpenHandshakesFromTheJoinersAddressKeepNoOneOut) {
  DeafJoinersKeepNoOneOut({"127.0.0.1"}, 1000, DeafJoiners::Hello::kNone);
}

TEST(JoinFloodTest, HalfOpenHandshakesFromTwentyAddressesKeepNoOneOut) {
  DeafJoinersKeepNoOneOut(Addresses(2, 20), 1000, DeafJoiners::Hello::kNone);
}

// Requests sent with the joiners' own address by a sender that never sees the answers: none gets
// past the cookie, so none takes a place.
TEST(JoinFloodTest, RequestsFromTheJoinersAddressThatCannotReceiveKeepNoOneOut) {
  struct Case {
    const char* name;
    int perSecond;
    std::chrono::milliseconds delay;
  };
  for (const Case& c : {Case{"1,000 a second", 1000, std::chrono::milliseconds(0)},
                        Case{"100 a second, 50 ms round trip", 100, std::chrono::milliseconds(25)}}) {
    SCOPED_TRACE(c.name);
    Peer host;
    const std::uint16_t port = HostOn(host);
    HostileSender sender("127.0.0.1", static_cast<std::uint32_t>(c.perSecond));
    ASSERT_TRUE(sender.Ok());
    Pacer forger(c.perSecond, [&] { sender.Send(port, sender.SealedConnectRequest()); });
    ASSERT_TRUE(forger.WaitFor(c.perSecond / 2));
    ThreeJoinsGetIn(port, c.delay);
    EXPECT_TRUE(SeesPlayers(host, 1));
    EXPECT_EQ(host.session.Dropped().refusedJoins, 0u);  // no forged request came as far as a slot
  }
}

}  // namespace
