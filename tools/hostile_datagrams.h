// What a hostile sender throws at a session's UDP port, for the loopback tests and the load run:
// datagrams too large for the peer protocol, random bytes, truncated headers and forged connection
// requests that never finish their handshake. Plain sockets, one datagram a call, to 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/network/peer_wire.h"
#include "platform/network/seal_wire.h"

// A connection request of the peer protocol, as a joiner's first datagram, with `connectId`.
inline std::vector<std::uint8_t> ConnectRequestBytes(std::uint32_t connectId) {
  std::vector<std::uint8_t> bytes(sizeof(ENetProtocolHeader) + sizeof(ENetProtocolConnect));
  ENetProtocolHeader header{};
  header.peerID =
      htons(static_cast<std::uint16_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID) | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
  header.sentTime = htons(static_cast<std::uint16_t>(connectId));
  ENetProtocolConnect connect{};
  connect.header.command =
      static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_CONNECT) | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
  connect.header.channelID = 0xFF;
  connect.header.reliableSequenceNumber = htons(1);
  connect.outgoingPeerID = htons(static_cast<std::uint16_t>(connectId % 64));
  connect.incomingSessionID = 0xFF;
  connect.outgoingSessionID = 0xFF;
  connect.mtu = htonl(1392);
  connect.windowSize = htonl(32768);
  connect.channelCount = htonl(peer_wire::kChannelCount);
  connect.packetThrottleInterval = htonl(5000);
  connect.packetThrottleAcceleration = htonl(2);
  connect.packetThrottleDeceleration = htonl(2);
  connect.connectID = connectId;
  connect.data = htonl(peer_wire::kJoinTag);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, &connect, sizeof connect);
  return bytes;
}

class HostileSender {
 public:
  static constexpr std::size_t kLargestDatagram = 65507;  // the most an IPv4 UDP datagram carries

  // A UDP socket bound to `localAddress` (any port). Every 127.x.y.z address is the loopback device
  // on Linux, so senders bound to different ones count as different machines.
  explicit HostileSender(const char* localAddress = "127.0.0.1", std::uint32_t seed = 1) : random_(seed) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (socket_ < 0 || inet_pton(AF_INET, localAddress, &local.sin_addr) != 1 ||
        bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      if (socket_ >= 0) close(socket_);
      socket_ = -1;
    }
    int size = 1 << 20;
    if (socket_ >= 0) setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  }
  ~HostileSender() {
    if (socket_ >= 0) close(socket_);
  }
  HostileSender(const HostileSender&) = delete;
  HostileSender& operator=(const HostileSender&) = delete;

  bool Ok() const { return socket_ >= 0; }

  bool Send(std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return socket_ >= 0 && sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                                  sizeof to) == static_cast<ssize_t>(bytes.size());
  }

  std::vector<std::uint8_t> RandomBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random_());
    return bytes;
  }

  // A well-formed connection request of the peer protocol with a fresh connect id, without the seal's
  // trailer: a session without the seal would begin a handshake for it that nobody finishes.
  std::vector<std::uint8_t> ConnectRequest() { return ConnectRequestBytes(static_cast<std::uint32_t>(random_())); }

  // The same request as the seal's hello, with a random public key and a cookie the sender guessed, as
  // one sends it that does not receive at the address it claims.
  std::vector<std::uint8_t> SealedConnectRequest() {
    std::vector<std::uint8_t> bytes = ConnectRequest();
    seal_wire::Trailer hello;
    hello.form = seal_wire::Form::kHello;
    for (std::uint8_t& b : hello.publicKey) b = static_cast<std::uint8_t>(random_());
    for (std::uint8_t& b : hello.nonce) b = static_cast<std::uint8_t>(random_());
    for (std::uint8_t& b : hello.cookie) b = static_cast<std::uint8_t>(random_());
    const std::size_t payload = bytes.size();
    bytes.resize(payload + seal_wire::kMaxTrailer);
    bytes.resize(payload + seal_wire::WriteTrailer(hello, bytes.data() + payload));
    return bytes;
  }

  // Headers cut short: one byte, a header that announces a send time it lacks, and a connection
  // request that stops inside its command.
  std::vector<std::vector<std::uint8_t>> TruncatedHeaders() {
    std::vector<std::uint8_t> request = ConnectRequest();
    std::vector<std::uint8_t> noTime = {request[0], request[1], request[2]};
    std::vector<std::uint8_t> cut(request.begin(), request.begin() + 12);
    return {{0x7F}, noTime, cut};
  }

 private:
  int socket_ = -1;
  std::mt19937 random_;
};
