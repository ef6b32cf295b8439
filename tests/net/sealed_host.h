// ENet hosts that the tests drive by hand, sealed as every session's host is, so that their datagrams
// reach a session at all.
#pragma once

#include <enet/enet.h>

#include <cstddef>

#include "platform/network/datagram_seal.h"
#include "platform/network/peer_wire.h"
#include "platform/time/clock.h"

namespace sealed_host {

// The datagram hook of a host that screens nothing else: opens every datagram, passes only sealed ones.
inline int ENET_CALLBACK OpenOnly(ENetHost* host, ENetEvent*) { return OpenDatagram(host) == Opened::kPass ? 0 : 1; }

// A host on `address` (any port) with `peers` slots, its socket sealed; nullptr when it cannot bind.
inline ENetHost* Create(const char* address, std::size_t peers) {
  static SteadyClock clock;
  ENetAddress local{};
  if (enet_address_set_host_ip(&local, address) != 0) return nullptr;
  ENetHost* host = enet_host_create(&local, peers, peer_wire::kChannelCount, 0, 0);
  if (host == nullptr) return nullptr;
  AttachSeal(host, clock);
  host->intercept = &OpenOnly;
  return host;
}

inline void Destroy(ENetHost* host) {
  if (host == nullptr) return;
  DetachSeal(host);
  enet_host_destroy(host);
}

}  // namespace sealed_host
