// The bounds on the places that hold no heard player, and which slot makes room.
#include "platform/network/join_slots.h"

namespace join_slots {

namespace {

bool PlayerLess(Stage stage) {
  return stage == Stage::kLeaving || stage == Stage::kHandshake || stage == Stage::kWaitingHello;
}

// Which slot goes first: the lower the sooner; -1 for one that does not go.
int Rank(Stage stage) {
  switch (stage) {
    case Stage::kLeaving:
      return 0;
    case Stage::kWaitingHello:  // a real joiner says its Hello with its first answer
      return 1;
    case Stage::kHandshake:
    case Stage::kUnheard:
      return 2;
    case Stage::kPlayer:
      break;
  }
  return -1;
}

// The slots of one kind, of all addresses and of one, and the one of each to go first: by rank, then
// the one there longest.
struct Tally {
  std::size_t count = 0;
  const Slot* first = nullptr;
  int firstRank = 0;
  std::uint32_t firstAge = 0;

  void Add(const Slot& slot, std::uint32_t nowMs) {
    ++count;
    const std::uint32_t age = nowMs - slot.sinceMs;
    const int rank = Rank(slot.stage);
    if (rank < 0) return;
    if (first == nullptr || rank < firstRank || (rank == firstRank && age > firstAge)) {
      first = &slot;
      firstRank = rank;
      firstAge = age;
    }
  }
};

template <typename Pick>
void Count(std::span<const Slot> slots, std::uint32_t address, std::uint32_t nowMs, Pick pick, Tally& all,
           Tally& here) {
  for (const Slot& slot : slots) {
    if (!pick(slot.stage)) continue;
    all.Add(slot, nowMs);
    if (slot.address == address) here.Add(slot, nowMs);
  }
}

Room PushOut(const Tally& tally) {
  if (tally.first == nullptr) return {false, false, std::nullopt};
  return {true, false, tally.first->index};
}

}  // namespace

Room ForRequest(std::span<const Slot> slots, std::uint32_t address, std::uint32_t nowMs, const PeerLimits& limits) {
  Tally all, here;
  Count(slots, address, nowMs, PlayerLess, all, here);
  if (here.count >= limits.maxPendingPerAddress) return PushOut(here);
  if (all.count >= limits.maxPendingJoins) return PushOut(all);
  return {};
}

Room ForHello(std::span<const Slot> slots, std::uint32_t address, std::uint32_t nowMs, bool sessionFull,
              const PeerLimits& limits) {
  Tally all, here;
  Count(slots, address, nowMs, [](Stage stage) { return stage == Stage::kUnheard; }, all, here);
  if (here.count >= limits.maxUnheardPerAddress) return {false, true, std::nullopt};
  if (sessionFull) return PushOut(all);
  return {};
}

bool Expired(const Slot& slot, std::uint32_t nowMs, const PeerLimits& limits) {
  const std::uint32_t age = nowMs - slot.sinceMs;
  if (slot.stage == Stage::kUnheard) return age > limits.unheardTimeoutMs;
  return PlayerLess(slot.stage) && age > limits.pendingTimeoutMs;
}

bool Leaving(const ENetPeer& peer) {
  return peer.state == ENET_PEER_STATE_DISCONNECTING || peer.state == ENET_PEER_STATE_DISCONNECT_LATER ||
         peer.state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT || peer.state == ENET_PEER_STATE_ZOMBIE;
}

bool Acknowledged(const ENetPeer& peer, std::uint8_t channel, std::uint16_t sequence) {
  // A command taken off these lists has been acknowledged (or the link has ended); commands resent
  // after a time-out go back to the outgoing list. Sequence numbers wrap at 16 bits: the ones that
  // matter are within a few of `sequence`.
  for (const ENetList* list : {&peer.outgoingCommands, &peer.sentReliableCommands}) {
    const ENetListNode* end = &list->sentinel;
    for (const ENetListNode* node = list->sentinel.next; node != end; node = node->next) {
      const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(node);
      if ((command->command.header.command & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE) != 0 &&
          command->command.header.channelID == channel &&
          static_cast<std::int16_t>(static_cast<std::uint16_t>(command->reliableSequenceNumber - sequence)) <= 0)
        return false;
    }
  }
  return true;
}

}  // namespace join_slots
