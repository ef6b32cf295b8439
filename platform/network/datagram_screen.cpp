// The peer protocol's header read far enough to tell a connection request from the rest.
#include "platform/network/datagram_screen.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstring>

DatagramClaim ClassifyDatagram(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kShortHeader = offsetof(ENetProtocolHeader, sentTime);
  if (data == nullptr || size < kShortHeader) return {DatagramKind::kTooShort};
  enet_uint16 field = 0;
  std::memcpy(&field, data, sizeof field);
  field = ENET_NET_TO_HOST_16(field);
  const std::size_t headerSize =
      (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader) : kShortHeader;
  if (size < headerSize) return {DatagramKind::kTooShort};
  const unsigned peerId =
      field & ~static_cast<unsigned>(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID) return {DatagramKind::kForLink, 0, static_cast<std::uint16_t>(peerId)};
  // A connection request is one CONNECT command, uncompressed (no session sets a compressor).
  if ((field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0 || size < headerSize + sizeof(ENetProtocolConnect) ||
      (data[headerSize] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
    return {DatagramKind::kBadConnectRequest};
  DatagramClaim claim{DatagramKind::kConnectRequest};
  std::memcpy(&claim.connectId, data + headerSize + offsetof(ENetProtocolConnect, connectID), sizeof claim.connectId);
  return claim;
}
