// Seals every datagram of an ENet host's socket to the remote end that it is for. Each link agrees on
// its keys while it is set up (an X25519 key exchange in the connection request and its answer, mixed
// with a cookie that the accepting end sends only to the requester's address); from then on every
// datagram carries a counter and a tag that only the link's two ends can make, and a datagram whose tag
// does not check, or whose counter was seen, goes no further than OpenDatagram. A connection request
// without a valid cookie is answered with one and nothing is kept for it, so a sender that does not
// receive at the address it claims cannot set up a link. The trailer's bytes: seal_wire.h.
//
// The peer protocol's library sends through enet_socket_send, which this file defines in its place for
// the whole program: datagrams of sockets that no host attached pass unchanged. Received datagrams are
// opened in the host's datagram hook (`intercept`) before the protocol reads them.
#pragma once

#include <enet/enet.h>

#include <cstdint>

class Clock;

enum class Opened : std::uint8_t {
  kPass,      // the seal checks: host->receivedDataLength now ends before the trailer
  kAnswered,  // a request without a valid cookie was answered with one, or a cookie was taken, or a
              // request without a seal (an older protocol) was told to stop waiting
  kDropped,   // no seal that checks: forged, replayed, not for any link, or not of this protocol
};

// Seals the host's socket from now on; the clock times the cookies (valid for 8 to 16 s).
void AttachSeal(ENetHost* host, Clock& clock);
// Before enet_host_destroy: forgets the socket and every key of its links.
void DetachSeal(ENetHost* host);
// Checks the datagram the host has just received (host->receivedData, receivedDataLength,
// receivedAddress); answers a request without cookie and takes a cookie given to one of ours.
Opened OpenDatagram(ENetHost* host);
// Forgets the keys of the link to `address` (a link refused or pushed out before ENet reports it).
void ForgetRemote(ENetHost* host, const ENetAddress& address);
// Forgets the keys of every remote end that no longer has a link of the host.
void PruneSeal(ENetHost* host);
