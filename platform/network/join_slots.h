// Who may hold a place of a session that has not yet shown it is a player, and who makes room. A session
// has room for its players and for a bounded number of slots without one; one address must not be able
// to take them all, however fast it asks, so every bound holds per address as well as in all, and the
// slots whose other end has gone quiet make room first:
// - Slots without a player (handshakes whose other end has not answered, links that have not said who
//   they are, links on their way out): at most PeerLimits::maxPendingJoins in all and
//   maxPendingPerAddress from one address. A connection request that finds its address's share or the
//   whole list taken pushes out a link on its way out, else a link that has not said who it is (a real
//   joiner says it with its first answer), else the handshake there longest. A handshake pushed out is
//   told so at once, and a joiner whose handshake ends before it is admitted asks again while its
//   connect time lasts: a flood from its own address costs it tries, not its join.
// - Admitted players that have acknowledged nothing since their Hello (the host's Welcome is not yet
//   acknowledged): at most maxUnheardPerAddress from one address; a Hello that finds its address's share
//   taken waits (its link stays a slot without a player) until one of them is heard or gone, as honest
//   joiners behind one address acknowledge within a round trip. A Hello that finds the session full
//   pushes out the oldest unheard player of all. A player unheard for unheardTimeoutMs is dropped.
// - Slots without a player are dropped after pendingTimeoutMs.
// Plain records and decisions: the session reads its slots into Slot records, and carries out what
// these functions decide.
#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/network/peer_session.h"

namespace join_slots {

// How far the other end of a slot has come.
enum class Stage : std::uint8_t {
  kLeaving,       // a link on its way out: a goodbye that waits for its answer
  kHandshake,     // a connection request answered, its answer not yet acknowledged
  kWaitingHello,  // a link that has not said who it is (Hello, PeerHello)
  kUnheard,       // an admitted player that has acknowledged nothing since its Hello
  kPlayer,        // a player heard from, or a link of ours
};

struct Slot {
  std::size_t index = 0;        // the session's own number for the slot
  std::uint32_t address = 0;    // the other end's IPv4 address (the port does not count)
  Stage stage = Stage::kPlayer;
  std::uint32_t sinceMs = 0;    // when the slot began (kUnheard: when its Hello was taken)
};

// What to do with a connection request or a Hello: take it, let it wait (a Hello) or refuse it, and
// which slot goes to make room.
struct Room {
  bool admit = true;
  bool wait = false;
  std::optional<std::size_t> pushOut;  // a Slot::index
};

// A connection request from `address` (whose sender has shown it receives there).
Room ForRequest(std::span<const Slot> slots, std::uint32_t address, std::uint32_t nowMs, const PeerLimits& limits);
// A Hello from `address` that would make a player; `sessionFull` when every player's place is taken.
Room ForHello(std::span<const Slot> slots, std::uint32_t address, std::uint32_t nowMs, bool sessionFull,
              const PeerLimits& limits);
// True when the slot has waited longer than its stage allows.
bool Expired(const Slot& slot, std::uint32_t nowMs, const PeerLimits& limits);

// Read from ENet's peer: a link whose goodbye waits for its answer, or that ENet has given up.
bool Leaving(const ENetPeer& peer);
// True when the other end has acknowledged every guaranteed command on `channel` up to `sequence` (the
// channel's outgoing sequence number right after they were queued): none of them waits to be sent or
// to be acknowledged.
bool Acknowledged(const ENetPeer& peer, std::uint8_t channel, std::uint16_t sequence);

}  // namespace join_slots
