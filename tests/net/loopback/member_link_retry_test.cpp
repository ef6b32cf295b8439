// A newcomer's link to a member that fails the first time is tried again: the member sits behind a
// relay that stands for its router and loses the newcomer's whole first attempt, and the two still
// hear each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>

#include "platform/network/datagram_screen.h"
#include "tests/net/nat_relay.h"
#include "tests/net/peer_fixture.h"

namespace {

using namespace peer_fixture;

// For a relay that stands for the router in front of one player: of every remote end but the host at
// `hostPort` it loses the first link attempt, each datagram until that end asks for a link with another
// connection request than its first.
NatRelay::InwardFilter LoseFirstLinkAttempts(std::uint16_t hostPort) {
  struct End {
    std::optional<std::uint32_t> firstRequest;  // the connect id of the end's first link attempt
    bool passing = false;
  };
  return [hostPort, ends = std::map<std::uint16_t, End>{}](std::uint16_t remotePort,
                                                          const NatRelay::Bytes& bytes) mutable {
    if (remotePort == hostPort) return true;
    End& end = ends[remotePort];
    if (end.passing) return true;
    const DatagramClaim claim = ClassifyDatagram(bytes.data(), bytes.size());
    if (claim.kind == DatagramKind::kConnectRequest) {
      if (!end.firstRequest) end.firstRequest = claim.connectId;
      end.passing = claim.connectId != *end.firstRequest;
    }
    return end.passing;
  };
}

TEST(MemberLinkRetryTest, ALinkToAMemberThatFailsComesUpOnItsRetry) {
  Peer host;
  const std::uint16_t port = HostOn(host);
  // The world reaches the member at the router's outer port; the member reaches the host through a
  // socket of the router's own.
  NatRelay router(0, LoseFirstLinkAttempts(port));
  ASSERT_TRUE(router.Ok());
  const std::uint16_t hostSide = router.FrontFor(port);
  ASSERT_NE(hostSide, 0);
  Peer member;
  ASSERT_EQ(Join(member, hostSide, "Member"), ConnectResult::kConnected);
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
