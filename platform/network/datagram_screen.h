// What a datagram that reaches a session's socket claims to be, read from the peer protocol's header
// before the protocol handles it, so that the session can bound connection requests and count junk.
// Reads only within the datagram's size.
#pragma once

#include <cstddef>
#include <cstdint>

enum class DatagramKind : std::uint8_t {
  kTooShort,           // shorter than the header it announces
  kForLink,            // addressed to a link: the protocol checks it against the link's address and session
  kConnectRequest,     // a well-formed connection request
  kBadConnectRequest,  // addressed to no link, yet not a well-formed connection request
};

struct DatagramClaim {
  DatagramKind kind = DatagramKind::kTooShort;
  std::uint32_t connectId = 0;  // a connection request's id, as it stands in the datagram
  std::uint16_t slot = 0;       // kForLink: the receiver's slot for the link it is addressed to
};

DatagramClaim ClassifyDatagram(const std::uint8_t* data, std::size_t size);
