// Datagrams of the peer protocol made by hand for the loopback tests, and a raw socket that sends them
// with any source port of 127.0.0.1 (where the test may open one: CAP_NET_RAW).
#pragma once

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/network/seal_wire.h"

namespace forged {

using Bytes = std::vector<std::uint8_t>;

// UDP datagrams to 127.0.0.1 with any source port of 127.0.0.1, through a raw socket.
class RawForger {
 public:
  RawForger() : socket_(::socket(AF_INET, SOCK_RAW, IPPROTO_RAW)) {}
  ~RawForger() {
    if (socket_ >= 0) close(socket_);
  }
  RawForger(const RawForger&) = delete;
  RawForger& operator=(const RawForger&) = delete;
  bool Ok() const { return socket_ >= 0; }

  bool Send(std::uint16_t fromPort, std::uint16_t toPort, const Bytes& payload) {
    Bytes packet(sizeof(iphdr) + sizeof(udphdr) + payload.size());
    iphdr ip{};
    ip.version = 4;
    ip.ihl = 5;
    ip.ttl = 64;
    ip.protocol = IPPROTO_UDP;
    ip.tot_len = htons(static_cast<std::uint16_t>(packet.size()));
    ip.saddr = htonl(INADDR_LOOPBACK);
    ip.daddr = htonl(INADDR_LOOPBACK);
    udphdr udp{};
    udp.source = htons(fromPort);
    udp.dest = htons(toPort);
    udp.len = htons(static_cast<std::uint16_t>(sizeof(udphdr) + payload.size()));
    std::memcpy(packet.data(), &ip, sizeof ip);
    std::memcpy(packet.data() + sizeof ip, &udp, sizeof udp);
    std::memcpy(packet.data() + sizeof ip + sizeof udp, payload.data(), payload.size());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sendto(socket_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(packet.size());
  }

 private:
  int socket_;
};

// ENet's header for link number `slot` in session `session`.
inline Bytes Header(unsigned slot, unsigned session) {
  const auto field = static_cast<std::uint16_t>(slot | (session << ENET_PROTOCOL_HEADER_SESSION_SHIFT));
  return {static_cast<std::uint8_t>(field >> 8), static_cast<std::uint8_t>(field)};
}

// The header of a link's datagram without its flags: the link number and session it is addressed to.
inline Bytes LinkHeader(const Bytes& datagram) {
  // The high byte keeps the session (bits 12-13) and the top of the link number (bits 8-11).
  static_assert((static_cast<unsigned>(ENET_PROTOCOL_HEADER_SESSION_MASK) |
                 static_cast<unsigned>(ENET_PROTOCOL_MAXIMUM_PEER_ID)) == 0x3FFF);
  return {static_cast<std::uint8_t>(datagram[0] & 0x3F), datagram[1]};
}

// An unsequenced application or control message on `channel` in group `group`: what ENet hands on as
// it comes.
inline Bytes Unsequenced(const Bytes& header, std::uint16_t group, std::uint8_t channel, const Bytes& message) {
  Bytes d = header;
  ENetProtocolSendUnsequenced c{};
  c.header.command = static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED) |
                     static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED);
  c.header.channelID = channel;
  c.unsequencedGroup = htons(group);
  c.dataLength = htons(static_cast<std::uint16_t>(message.size()));
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c);
  d.insert(d.end(), p, p + sizeof c);
  d.insert(d.end(), message.begin(), message.end());
  return d;
}

inline Bytes Disconnect(unsigned slot, unsigned session) {
  Bytes d = Header(slot, session);
  ENetProtocolDisconnect c{};
  c.header.command = ENET_PROTOCOL_COMMAND_DISCONNECT;
  c.header.channelID = 0xFF;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c);
  d.insert(d.end(), p, p + sizeof c);
  return d;
}

// `d` with the trailer `t` behind it.
inline Bytes WithTrailer(Bytes d, const seal_wire::Trailer& t) {
  const std::size_t payload = d.size();
  d.resize(payload + seal_wire::kMaxTrailer);
  d.resize(payload + seal_wire::WriteTrailer(t, d.data() + payload));
  return d;
}

// `d` sealed as a link's datagram under `key` with `counter`; `publicKey` makes it an accept.
inline Bytes Sealed(const Bytes& d, const seal_wire::Key& key, std::uint64_t counter,
                    const seal_wire::PublicKey* publicKey = nullptr) {
  seal_wire::Trailer t;
  t.form = publicKey != nullptr ? seal_wire::Form::kAccept : seal_wire::Form::kSealed;
  if (publicKey != nullptr) t.publicKey = *publicKey;
  t.counter = counter;
  t.tag = seal_wire::MakeTag(key, counter, d.data(), d.size());
  return WithTrailer(d, t);
}

}  // namespace forged
