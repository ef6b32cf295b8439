// Sessions of this process on 127.0.0.1 for the loopback tests: a recorder of what a session reports,
// for the test thread to wait on, and helpers to host and join.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/peer_session.h"
#include "tests/net/waited_record.h"

namespace peer_fixture {

// Records what a session reports, for the test thread to wait on.
class Recorder : public PeerEvents, public WaitedRecord {
 public:
  void OnPlayerCreated(PeerId id, const std::string& name, bool local, bool host) override {
    Push([&] { created.push_back({id, name, local, host}); players.push_back(id); });
  }
  void OnPlayerDestroyed(PeerId id) override {
    Push([&] { std::erase(players, id); destroyed.push_back(id); });
  }
  void OnHostMigrated(PeerId newHost) override { Push([&] { migrated.push_back(newHost); }); }
  void OnReceive(PeerId from, const std::uint8_t* data, std::size_t size) override {
    Push([&] { received.push_back({from, std::string(reinterpret_cast<const char*>(data), size)}); });
  }
  void OnConnectFinished(ConnectResult result) override { Push([&] { results.push_back(result); }); }
  void OnSessionTerminated() override { Push([&] { ++terminated; }); }

  struct Created {
    PeerId id;
    std::string name;
    bool local;
    bool host;
  };
  std::vector<Created> created;
  std::vector<PeerId> players, destroyed, migrated;
  std::vector<std::pair<PeerId, std::string>> received;
  std::vector<ConnectResult> results;
  int terminated = 0;
};

inline PeerProgramId Program(std::uint16_t version = 1) {
  PeerProgramId id;
  id.guid = {0x81, 0xA8, 0x3B, 0x95, 0x07, 0x3B, 0x45, 0xB4, 0xA5, 0x67, 0x81, 0x0F, 0x97, 0xF9, 0x9B, 0x77};
  id.version = version;
  return id;
}

inline PeerLimits Loopback() {
  PeerLimits limits;
  limits.bindAddress = "127.0.0.1";
  limits.connectTimeoutMs = 3000;
  return limits;
}

struct Peer {
  explicit Peer(PeerLimits limits = Loopback(), PeerProgramId program = Program())
      : session(events, clock, program, limits) {}
  Recorder events;
  SteadyClock clock;
  PeerSession session;
};

inline std::uint16_t HostOn(Peer& host, const std::string& name = "Host") {
  std::string error;
  EXPECT_TRUE(host.session.Host("Vantor", name, 0, error)) << error;
  return host.session.BoundPort();
}

inline ConnectResult Join(Peer& peer, std::uint16_t port, const std::string& name) {
  std::size_t before;
  {
    std::lock_guard<std::mutex> lock(peer.events.mutex);
    before = peer.events.results.size();
  }
  EXPECT_TRUE(peer.session.Connect("127.0.0.1", port, name));
  EXPECT_TRUE(peer.events.WaitFor([&] { return peer.events.results.size() > before; }));
  std::lock_guard<std::mutex> lock(peer.events.mutex);
  return peer.events.results.empty() ? ConnectResult::kFailed : peer.events.results.back();
}

inline bool SeesPlayers(Peer& peer, std::size_t count) {
  return peer.events.WaitFor([&] { return peer.events.players.size() == count; });
}

// Whether `done` holds within 60 s, looked at every few milliseconds: for what wakes no waiter (the
// drop counts).
inline bool Soon(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// `from` sends `text` (unguaranteed, so again and again) until `to` has it from `from`'s id.
inline bool Delivers(Peer& from, Peer& to, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const PeerId id = from.session.LocalId();
  auto seen = [&] {
    for (const auto& r : to.events.received)
      if (r.first == id && r.second == text) return true;
    return false;
  };
  while (std::chrono::steady_clock::now() < until) {
    from.session.Send(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), SendMode::kUnguaranteed);
    if (to.events.WaitFor(seen, 50)) return true;
  }
  return false;
}

}  // namespace peer_fixture
