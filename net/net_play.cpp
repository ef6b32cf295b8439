// The session's callbacks into the slots, the chat log and the player list, and the state send.
#include "net/net_play.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/shown_text.h"
#include "physics/world.h"
#include "platform/time/clock.h"
#include "platform/network/byte_io.h"

// The session is given this object as its callback target, and the state buffer is allocated once
// at the largest state size.
NetPlay::NetPlay(Clock& clockIn, NetSession::BoxCallback showBox, PeerLimits limits)
    : clock(clockIn),
      session(clockIn, *this, std::move(showBox), std::move(limits)),
      stateBuffer_(std::make_unique<std::uint8_t[]>(kMaxVehicleStateSize)) {}

// Shutdown runs in the body, before any member, the session included, is destroyed.
NetPlay::~NetPlay() { session.Shutdown(); }

int NetPlay::OnReceive(NetPlayer* sender, std::uint32_t size, const std::uint8_t* data) {
  return OnNetReceive(*this, sender, size, data);
}
int NetPlay::OnCreatePlayer(NetPlayer*) { return RefreshPlayerList(*this); }
int NetPlay::OnDestroyPlayer(NetPlayer*) { return RefreshPlayerList(*this); }
int NetPlay::OnTerminate() { return OnSessionTerminated(*this); }

// Returns a copy taken under listMutex_, so the caller may use it while the list is replaced.
std::vector<std::string> NetPlay::PlayerLines() const {
  std::lock_guard<std::mutex> guard(listMutex_);
  return playerLines_;
}

std::uint64_t NetPlay::PlayerListVersion() const {
  std::lock_guard<std::mutex> guard(listMutex_);
  return listVersion_;
}

// The version grows by one with each replacement, so a view can tell that the list changed.
void NetPlay::SetPlayerLines(std::vector<std::string> lines) {
  std::lock_guard<std::mutex> guard(listMutex_);
  playerLines_ = std::move(lines);
  ++listVersion_;
}

void NetPlay::AddChatLine(std::string_view name, std::string_view text) {
  // While no dialog exists, lines are dropped: received chat and ping reports are not kept.
  if (!dialogExists.load()) return;
  chat.AddLine(name, text, LocalTimeNow());
}

bool VehicleStateIsValid(const std::uint8_t* data, std::size_t size) {
  // The message must hold at least the type, be at most 8514 bytes and carry whole 16-byte
  // entries. For example, size 50 holds 3 entries, while size 51 fails.
  if (data == nullptr || size < 2 || size > kMaxVehicleStateSize || (size - 2) % kStateEntrySize != 0) return false;
  const std::size_t n = (size - 2) / kStateEntrySize;
  for (std::size_t k = 0; k < n; ++k) {
    StateEntry e;
    std::memcpy(e.bytes, data + 2 + k * kStateEntrySize, kStateEntrySize);
    if (!e.IsAbsolute()) continue;
    // An absolute entry's index must be 512..1023 and its position finite. Chip entries are not
    // checked.
    if (e.Index() - kAbsoluteEntryBase >= 512) return false;
    for (int axis = 0; axis < 3; ++axis)
      if (!std::isfinite(e.Position(axis))) return false;
  }
  return true;
}

namespace {

// False for a malformed state.
bool TakeVehicleState(NetPlay& net, const NetPlayer& sender, std::uint32_t size, const std::uint8_t* data) {
  if (!VehicleStateIsValid(data, size)) return false;
  RemoteSlots& players = *net.remotePlayers;
  for (int i = 0; i < kRemoteSlotCount; ++i) {
    RemotePlayer& latest = players.latest[i];
    // Only the slot whose id is the sender's is updated. A sender with no slot changes nothing,
    // and its state still counts as well formed.
    if (latest.id != sender.id) continue;
    RemotePlayer& previous = players.previous[i];
    const std::uint32_t old = latest.size;
    // Both sizes read 0 while the entries change. Previous takes the old latest entries, and only
    // after the copies do the two sizes get their values.
    latest.size = 0;
    previous.size = 0;
    previous = latest;
    std::memcpy(latest.entries, data + 2, size - 2);
    // The size kept is the whole message size, type included, while entries hold size − 2 bytes.
    latest.size = size;
    latest.arrivalTime = net.clock.Milliseconds();
    previous.size = old;
    return true;
  }
  return true;
}

// The text at offset 2 up to its terminator, or to the end of a message that has none.
std::string_view ChatText(std::uint32_t size, const std::uint8_t* data) {
  const char* text = reinterpret_cast<const char*>(data + 2);
  // The caller has checked that size is at least 3, so room is at least 1. A missing terminator
  // takes the text to the end of the message, and the result is capped at 255 bytes.
  const std::size_t room = size - 2;
  const void* nul = std::memchr(text, 0, room);
  const std::size_t length = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : room;
  return std::string_view(text, length < kChatTextMax ? length : kChatTextMax);
}

// The fewest bytes of a message of `type` that the receive path reads; 0 for an unknown type.
std::uint32_t LeastSize(NetMessageType type) {
  // Each size is the 2-byte type plus the fields read: chat needs one text byte, a request t0 (2 +
  // 4 = 6), a reply t0 and t1 (10), and a report three values (14).
  switch (type) {
    case NetMessageType::kVehicleState:
    case NetMessageType::kClearSlot:
      return 2;
    case NetMessageType::kChatMessage:
      return 3;
    case NetMessageType::kPingRequest:
      return 6;
    case NetMessageType::kPingReply:
      return 10;
    case NetMessageType::kPingReport:
      return 14;
  }
  return 0;
}

}  // namespace

int OnNetReceive(NetPlay& net, NetPlayer* sender, std::uint32_t size, const std::uint8_t* data) {
  // A message with no sender, sender id 0, no data or no room for the type counts as dropped. The
  // callback returns 0 in every case.
  if (sender == nullptr || sender->id == 0 || data == nullptr || size < 2) {
    ++net.droppedMessages;
    return 0;
  }
  const auto type = static_cast<NetMessageType>(LoadU16(data));
  const std::uint32_t least = LeastSize(type);
  // Unknown types and messages shorter than their fields are dropped before any field is read.
  if (least == 0 || size < least) {
    ++net.droppedMessages;
    return 0;
  }
  switch (type) {
    case NetMessageType::kVehicleState:
      if (!TakeVehicleState(net, *sender, size, data)) ++net.droppedMessages;
      break;
    case NetMessageType::kChatMessage:
      net.AddChatLine(sender->name, ChatText(size, data));
      break;
    case NetMessageType::kPingRequest:
      // Pings are answered only while the dialog exists. A request is answered with its t0 and the
      // local time, and a reply becomes a report holding both times plus a third local time.
      if (net.dialogExists.load()) {
        std::uint8_t reply[kPingMessageSize];
        BuildPing(NetMessageType::kPingReply, LoadU32(data + 2), net.clock.Milliseconds(), 0, reply);
        net.session.SendTo(sender->id, reply, sizeof reply);
      }
      break;
    case NetMessageType::kPingReply:
      if (net.dialogExists.load()) {
        std::uint8_t report[kPingMessageSize];
        BuildPing(NetMessageType::kPingReport, LoadU32(data + 2), LoadU32(data + 6), net.clock.Milliseconds(), report);
        net.session.SendTo(sender->id, report, sizeof report);
      }
      break;
    case NetMessageType::kPingReport:
      if (net.dialogExists.load()) {
        char text[64];
        // The three times are printed as signed 32-bit values, followed by the local time at which
        // the report arrived.
        std::snprintf(text, sizeof text, "%d %d %d %d", static_cast<std::int32_t>(LoadU32(data + 2)),
                      static_cast<std::int32_t>(LoadU32(data + 6)), static_cast<std::int32_t>(LoadU32(data + 10)),
                      static_cast<std::int32_t>(net.clock.Milliseconds()));
        net.AddChatLine(sender->name, text);
      }
      break;
    // Both snapshots of the sender's slot are emptied but its id is kept, so the sender's next
    // state fills the slot again.
    case NetMessageType::kClearSlot:
      for (int i = 0; i < kRemoteSlotCount; ++i)
        if (net.remotePlayers->latest[i].id == sender->id) {
          net.remotePlayers->latest[i].size = 0;
          net.remotePlayers->previous[i].size = 0;
        }
      break;
    default:
      break;
  }
  return 0;
}

int OnSessionTerminated(NetPlay& net) {
  std::lock_guard<std::mutex> guard(net.session.lock);
  // Under the session lock every latest slot gets id 0, so later states match no slot and are
  // ignored.
  for (RemotePlayer& slot : net.remotePlayers->latest) {
    slot.id = 0;
    slot.size = 0;
  }
  return 0;
}

int RefreshPlayerList(NetPlay& net) {
  // Ids and names are fetched before the session lock is taken.
  const std::vector<std::uint32_t> ids = net.session.EnumPlayers();
  std::vector<std::string> names;
  for (std::uint32_t id : ids) names.push_back(net.session.GetPlayerName(id));
  const std::uint32_t localId = net.session.localId.load();
  const std::uint32_t hostId = net.session.hostId.load();

  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> guard(net.session.lock);
    // Slot i takes the i-th player that EnumPlayers returns. Every size is reset, so no slot keeps
    // a state from the player that held that index before. Players past kRemoteSlotCount get no
    // slot and no line.
    for (int i = 0; i < kRemoteSlotCount; ++i) {
      RemotePlayer& slot = net.remotePlayers->latest[i];
      slot.size = 0;
      if (static_cast<std::size_t>(i) >= ids.size()) {
        slot.id = 0;
        continue;
      }
      const SplitName split = SplitPlayerName(names[i]);
      // The shown name is the split name, made one-line and fitted so the slot's array keeps room
      // for its zero.
      const std::string shown = FitPlayerName(OneLineText(split.name), sizeof slot.name - 1);
      slot.id = ids[i];
      std::memset(slot.name, 0, sizeof slot.name);
      std::memcpy(slot.name, shown.data(), shown.size());
      slot.colour = split.colour;
      char line[64];
      // For example, the local player as host shows as "FF8000 *Hname", and any other player as
      // "FF8000   name".
      std::snprintf(line, sizeof line, "%06X %c%c%s", slot.colour, slot.id == localId ? '*' : ' ',
                    slot.id == hostId ? 'H' : ' ', slot.name);
      lines.emplace_back(line);
    }
  }
  // The lines are published after the session lock is released, under the list's own lock.
  net.SetPlayerLines(std::move(lines));
  return 0;
}

void NetPlay::SendVehicleState(const World& world) {
  // Builds into the buffer allocated at construction and sends the same bytes to every player.
  const std::size_t size = BuildVehicleState(world, stateBuffer_.get());
  session.SendToAll(stateBuffer_.get(), static_cast<std::uint32_t>(size));
}
