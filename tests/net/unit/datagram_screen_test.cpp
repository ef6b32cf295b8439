// What the session reads of a datagram before the peer protocol does: a table of well-formed and cut
// or bent datagrams, each read exactly within its size (the copy is on the heap for the sanitizer).
#include "platform/network/datagram_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tools/hostile_datagrams.h"

namespace {

DatagramClaim Classify(const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return ClassifyDatagram(copy.get(), bytes.size());
}

TEST(DatagramScreenTest, ConnectionRequestsAreToldFromLinksAndJunk) {
  const std::vector<std::uint8_t> request = ConnectRequestBytes(0x12345678);
  std::vector<std::uint8_t> compressed = request;
  compressed[0] |= 0x40;  // the compressed flag
  std::vector<std::uint8_t> ping = request;
  ping[4] = 5;  // a PING command where the CONNECT should be
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    DatagramKind kind;
  } cases[] = {
      {"empty", {}, DatagramKind::kTooShort},
      {"one byte", {0x0F}, DatagramKind::kTooShort},
      {"a send time announced but missing", {0x8F, 0xFF, 0x00}, DatagramKind::kTooShort},
      {"a link's datagram, header only", {0x00, 0x05}, DatagramKind::kForLink},
      {"a link's datagram with a session and a send time", {0xB0, 0x05, 0x12, 0x34, 0x01}, DatagramKind::kForLink},
      {"the request", request, DatagramKind::kConnectRequest},
      {"the request cut inside its command",
       std::vector<std::uint8_t>(request.begin(), request.end() - 1), DatagramKind::kBadConnectRequest},
      {"no link and no command", {0x8F, 0xFF, 0x00, 0x00}, DatagramKind::kBadConnectRequest},
      {"a compressed request", compressed, DatagramKind::kBadConnectRequest},
      {"another command to no link", ping, DatagramKind::kBadConnectRequest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Classify(c.bytes).kind, c.kind);
  }
  EXPECT_EQ(Classify(request).connectId, 0x12345678u);
  // A link's datagram names the receiver's slot, whatever its session and flags.
  EXPECT_EQ(Classify({0x00, 0x05}).slot, 5u);
  EXPECT_EQ(Classify({0xB1, 0x23, 0x12, 0x34, 0x01}).slot, 0x123u);
}

}  // namespace
