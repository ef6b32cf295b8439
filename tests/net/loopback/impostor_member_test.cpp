// A member that hears every announcement of the host tries to speak for each newcomer: it joins
// honestly, keeps idle links to the other members open, and the moment the host announces a newcomer
// it claims the newcomer's id on them, once with a guess sent before the announcement and once with
// the token the host gave it. Every claim is refused, and each newcomer links to every member.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/peer_wire.h"
#include "tests/net/peer_fixture.h"
#include "tests/net/sealed_host.h"

namespace {

using namespace peer_fixture;

// The impostor, on its own thread: a player of the session that speaks the peer protocol by hand. Each
// of its links has a socket of its own.
class Impostor {
 public:
  explicit Impostor(std::uint16_t hostPort) {
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = hostPort;
    joinLink_ = ConnectFrom(to, peer_wire::kJoinTag, 64);
    if (joinLink_ != nullptr) thread_ = std::thread([this] { Run(); });
  }
  ~Impostor() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (ENetHost* host : hosts_) sealed_host::Destroy(host);
  }
  bool Ok() const { return joinLink_ != nullptr; }
  PeerId Id() const { return id_.load(); }
  // Claims sent, and claims whose link the member then closed.
  int ClaimsSent() const { return claimsSent_.load(); }
  int ClaimsRefused() const { return claimsRefused_.load(); }
  // Waits until the impostor is a member with idle links to every other member ready.
  bool WaitReady() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      if (Ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  struct Idle {
    ENetAddress member{};
    ENetPeer* guess = nullptr;  // claims the next id with a guessed token once connected
    ENetPeer* spare = nullptr;  // claims the announced id with the token the host gave us
    bool guessConnected = false, spareConnected = false;
  };

  bool Ready() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id_.load() == 0 || members_.empty()) return false;
    for (const auto& [id, idle] : idle_)
      if (!idle.guessConnected || !idle.spareConnected) return false;
    return idle_.size() == members_.size();
  }

  static void Send(ENetPeer* peer, std::uint8_t channel, const std::vector<std::uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, channel, packet) < 0) enet_packet_destroy(packet);
  }

  peer_wire::PeerHello Claim(PeerId id, std::uint64_t token) const {
    return peer_wire::PeerHello{Program().guid, Program().version, id, token};
  }

  // A link to `to` from a new socket with `slots` places (the join socket takes newcomers' links too).
  ENetPeer* ConnectFrom(const ENetAddress& to, std::uint32_t tag, std::size_t slots = 1) {
    ENetHost* host = sealed_host::Create("127.0.0.1", slots);
    if (host == nullptr) return nullptr;
    hosts_.push_back(host);
    return enet_host_connect(host, &to, peer_wire::kChannelCount, tag);
  }

  // Opens a fresh pair of idle links to a member (not the host: a newcomer has no peer link to it).
  void OpenIdle(PeerId member, const ENetAddress& address) {
    Idle idle;
    idle.member = address;
    idle.guess = ConnectFrom(address, peer_wire::kPeerTag);
    idle.spare = ConnectFrom(address, peer_wire::kPeerTag);
    idle_[member] = idle;
  }

  void OnConnect(ENetPeer* peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (peer == joinLink_) {
      Send(peer, peer_wire::kControlChannel,
           peer_wire::Encode(peer_wire::Hello{Program().guid, Program().version, "Mallory"}));
      return;
    }
    for (auto& [member, idle] : idle_) {
      if (peer == idle.guess) {
        idle.guessConnected = true;
        // A claim before the host's word, for the id the next newcomer will get.
        Send(peer, peer_wire::kControlChannel, peer_wire::Encode(Claim(nextId_, 0x0123456789ABCDEFull)));
        guessed_.insert(peer);
        ++claimsSent_;
      }
      if (peer == idle.spare) idle.spareConnected = true;
    }
    auto out = memberLinks_.find(peer);
    if (out != memberLinks_.end())  // our own honest link to a member
      Send(peer, peer_wire::kControlChannel, peer_wire::Encode(Claim(id_.load(), out->second)));
  }

  void OnControl(ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
    if (peer != joinLink_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    peer_wire::Welcome welcome;
    peer_wire::Joined joined;
    if (peer_wire::Decode(data, size, welcome)) {
      nextId_ = welcome.nextId;
      for (const auto& p : welcome.players) {
        if (p.id == welcome.yourId || p.id == welcome.hostId) continue;
        ENetAddress address{};
        const std::size_t colon = p.address.rfind(':');
        enet_address_set_host_ip(&address, p.address.substr(0, colon).c_str());
        address.port = static_cast<enet_uint16>(std::stoi(p.address.substr(colon + 1)));
        memberLinks_[ConnectFrom(address, peer_wire::kPeerTag)] = p.token;
        members_[p.id] = address;
        OpenIdle(p.id, address);
      }
      id_ = welcome.yourId;
    } else if (peer_wire::Decode(data, size, joined)) {
      // Speak for the newcomer on every idle link at once, and send a line as it.
      for (auto& [member, idle] : idle_) {
        Send(idle.spare, peer_wire::kControlChannel, peer_wire::Encode(Claim(joined.id, joined.token)));
        const std::string forged = "forged";
        Send(idle.spare, peer_wire::kGuaranteedChannel, std::vector<std::uint8_t>(forged.begin(), forged.end()));
        spent_.insert(idle.spare);
        ++claimsSent_;
      }
      nextId_ = joined.nextId;
      idle_.clear();
      for (const auto& [member, address] : members_) OpenIdle(member, address);
    }
  }

  void OnDisconnect(ENetPeer* peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (guessed_.erase(peer) != 0 || spent_.erase(peer) != 0) ++claimsRefused_;
  }

  void Run() {
    ENetEvent event;
    while (!stop_.load()) {
      // OnControl adds sockets: by index, not by iterator.
      for (std::size_t i = 0; i < hosts_.size(); ++i) {
        while (enet_host_service(hosts_[i], &event, 0) > 0) {
          if (event.type == ENET_EVENT_TYPE_CONNECT) OnConnect(event.peer);
          else if (event.type == ENET_EVENT_TYPE_DISCONNECT) OnDisconnect(event.peer);
          else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            if (event.channelID == peer_wire::kControlChannel)
              OnControl(event.peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<ENetHost*> hosts_;  // network thread, after the constructor
  ENetPeer* joinLink_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<PeerId> id_{0};
  std::atomic<int> claimsSent_{0}, claimsRefused_{0};
  mutable std::mutex mutex_;  // what the network thread keeps, for Ready
  PeerId nextId_ = 0;
  std::map<PeerId, ENetAddress> members_;           // the members we link to: all but the host
  std::map<ENetPeer*, std::uint64_t> memberLinks_;  // our honest links, with their tokens
  std::map<PeerId, Idle> idle_;
  std::set<ENetPeer*> guessed_, spent_;
};

TEST(ImpostorMemberTest, NoMemberCanSpeakForANewcomer) {
  Peer host, b, c;
  const std::uint16_t port = HostOn(host);
  ASSERT_EQ(Join(b, port, "B"), ConnectResult::kConnected);
  ASSERT_EQ(Join(c, port, "C"), ConnectResult::kConnected);
  Impostor mallory(port);
  ASSERT_TRUE(mallory.Ok());
  ASSERT_TRUE(mallory.WaitReady());
  for (Peer* p : {&host, &b, &c}) ASSERT_TRUE(SeesPlayers(*p, 4));

  constexpr int kNewcomers = 3;
  for (int n = 0; n < kNewcomers; ++n) {
    SCOPED_TRACE("newcomer " + std::to_string(n));
    ASSERT_TRUE(mallory.WaitReady());
    Peer newcomer;
    ASSERT_EQ(Join(newcomer, port, "N" + std::to_string(n)), ConnectResult::kConnected);
    // The newcomer reaches every member over its own links, and they reach it.
    for (Peer* member : {&b, &c}) {
      EXPECT_TRUE(Delivers(newcomer, *member, "from N" + std::to_string(n)));
      EXPECT_TRUE(Delivers(*member, newcomer, "to N" + std::to_string(n)));
    }
    newcomer.session.Close();
    for (Peer* p : {&host, &b, &c}) ASSERT_TRUE(SeesPlayers(*p, 4));
  }
  // Two claims on each of the two members for every newcomer (and two guesses for the next one, which
  // time out unanswered), every one refused.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto settled = [&] {
    return mallory.ClaimsSent() >= 4 * kNewcomers + 2 && mallory.ClaimsRefused() >= mallory.ClaimsSent();
  };
  while (!settled() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(mallory.ClaimsSent(), 4 * kNewcomers + 2);
  EXPECT_EQ(mallory.ClaimsRefused(), mallory.ClaimsSent());
  for (Peer* member : {&b, &c}) {
    std::lock_guard<std::mutex> lock(member->events.mutex);
    for (const auto& [from, text] : member->events.received) EXPECT_NE(text, "forged") << "as " << from;
  }
}

}  // namespace
