// Seals every datagram of an ENet host's socket to the link (the connection) that it belongs to. Each
// link agrees on keys of its own while it is set up: an X25519 key exchange between key pairs made for
// that link alone, in the connection request and its answer, mixed with a nonce that the request
// carries. A connection request without a valid cookie (one that the accepting end sends only to the
// requester's address) is answered with one and nothing is kept for it, so a sender that does not
// receive at the address it claims cannot set up a link; the answer repeats the request's nonce, and a
// requester takes only answers to its own requests. Once agreed, a link's keys never change; a link
// that must be keyed again is a new connection with a new handshake. From then on every datagram carries
// a counter that never repeats under its key and a tag that only the link's two ends can make, and a
// datagram whose tag does not check, or whose counter was seen, goes no further than OpenDatagram. The
// trailer's bytes: seal_wire.h.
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
// Forgets the keys of the links to `address` that the host has no connection for (a request refused
// before ENet gave it a slot); the keys of a connection go when PruneSeal no longer finds it.
void ForgetRemote(ENetHost* host, const ENetAddress& address);
// Forgets the keys of every link that the host no longer has a connection for.
void PruneSeal(ENetHost* host);
