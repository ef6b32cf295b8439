// A newcomer's link to a member that fails the first time is tried again: the member sits behind a
// relay that stands for its router and loses the newcomer's whole first attempt, and the two still
// hear each other.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/network/datagram_screen.h"
#include "tests/net/loopback_socket.h"
#include "tests/net/peer_fixture.h"

namespace {

using namespace peer_fixture;

using loopback_socket::Bound;
using loopback_socket::PortOf;

std::uint64_t KeyOf(const sockaddr_in& a) { return (std::uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port; }

// A router on 127.0.0.1 in front of one player: the world reaches the player at Port(); the player
// reaches each remote end through a socket of the router's own (the one for the host is HostSidePort(),
// the address the player joins at). Of every other end it loses the first link attempt: each datagram
// until that end asks for a link with another connection request than its first.
class Router {
 public:
  explicit Router(std::uint16_t hostPort) {
    outer_ = Bound();
    host_.sin_family = AF_INET;
    host_.sin_port = htons(hostPort);
    host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    hostSide_ = Inner(host_);
    if (outer_ >= 0 && hostSide_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~Router() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (outer_ >= 0) close(outer_);
    for (auto& [key, side] : inner_) close(side.socket);
  }
  bool Ok() const { return thread_.joinable(); }
  std::uint16_t Port() const { return PortOf(outer_); }
  std::uint16_t HostSidePort() const { return PortOf(hostSide_); }
  int Lost() const { return lost_.load(); }

 private:
  struct Side {
    int socket = -1;
    sockaddr_in remote{};
    std::optional<std::uint32_t> firstRequest;  // the connect id of the end's first link attempt
    bool passing = false;
  };

  int Inner(const sockaddr_in& remote) {
    auto [it, fresh] = inner_.try_emplace(KeyOf(remote));
    if (fresh) {
      it->second.socket = Bound();
      it->second.remote = remote;
      it->second.passing = KeyOf(remote) == KeyOf(host_);
    }
    return it->second.socket;
  }

  // True when the datagram from the end goes on to the player.
  static bool Passes(Side& side, const std::uint8_t* data, std::size_t size) {
    if (side.passing) return true;
    const DatagramClaim claim = ClassifyDatagram(data, size);
    if (claim.kind == DatagramKind::kConnectRequest) {
      if (!side.firstRequest) side.firstRequest = claim.connectId;
      side.passing = claim.connectId != *side.firstRequest;
    }
    return side.passing;
  }

  void Run() {
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_.load()) {
      std::vector<pollfd> fds{{outer_, POLLIN, 0}};
      std::vector<Side*> sides{nullptr};
      for (auto& [key, side] : inner_) {
        fds.push_back({side.socket, POLLIN, 0});
        sides.push_back(&side);
      }
      poll(fds.data(), fds.size(), 2);
      for (std::size_t k = 0; k < fds.size(); ++k) {
        if ((fds[k].revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got =
            recvfrom(fds[k].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got < 0) continue;
        const auto size = static_cast<std::size_t>(got);
        if (k > 0) {  // from the player, out to the end this socket stands for
          player_ = from;
          sendto(outer_, buffer.data(), size, 0, reinterpret_cast<const sockaddr*>(&sides[k]->remote), sizeof from);
          continue;
        }
        const int inner = Inner(from);
        Side& side = inner_[KeyOf(from)];
        if (!Passes(side, buffer.data(), size)) {
          ++lost_;
          continue;
        }
        if (player_.sin_port != 0)
          sendto(inner, buffer.data(), size, 0, reinterpret_cast<const sockaddr*>(&player_), sizeof player_);
      }
    }
  }

  int outer_ = -1;
  int hostSide_ = -1;
  sockaddr_in host_{};
  sockaddr_in player_{};
  std::map<std::uint64_t, Side> inner_;  // by the remote end's address and port; the router's thread only
  std::atomic<int> lost_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(MemberLinkRetryTest, ALinkToAMemberThatFailsComesUpOnItsRetry) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  Router router(port);
  ASSERT_TRUE(router.Ok());
  Peer member;
  ASSERT_EQ(Join(member, router.HostSidePort(), "Member"), ConnectResult::kConnected);
  ASSERT_TRUE(Delivers(member, host, "member to host"));

  // The newcomer learns the member's address from the host: the router's.
  Peer newcomer;
  ASSERT_EQ(Join(newcomer, port, "Newcomer"), ConnectResult::kConnected);
  EXPECT_TRUE(Delivers(newcomer, member, "newcomer to member"));
  EXPECT_TRUE(Delivers(member, newcomer, "member to newcomer"));
  EXPECT_GT(router.Lost(), 0);  // the first attempt was lost
  EXPECT_TRUE(SeesPlayers(member, 3));
  EXPECT_TRUE(SeesPlayers(newcomer, 3));
}

}  // namespace
