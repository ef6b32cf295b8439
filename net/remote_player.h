// The remote players' snapshot slots: for each of up to 30 players the latest and the previous vehicle
// state received, with what the last drawing of the slot worked out. The receive path writes them on
// the network thread and the drawing reads and updates them on the main thread, both under the
// session's lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "net/net_messages.h"
#include "base/vector3.h"

constexpr int kRemoteSlotCount = 30;
constexpr int kRemotePositionCount = 512;

struct RemotePlayer {
  Vector3 anchor;             // drawn position of the first chip counted by the last draw
  float prevWeight = 0.0f;    // 1 - t of the last draw
  float curWeight = 0.0f;     // t of the last draw
  float highestY = 0.0f;      // largest drawn y of the last draw
  std::uint32_t arrivalTime = 0;  // ms, when the stored message arrived
  std::uint32_t id = 0;           // the player owning the slot; 0 = free
  char name[24] = {};             // the player's name cut at its last '#'
  std::uint32_t colour = 0xFFFFFF;
  std::uint32_t size = 0;  // of the stored message, type included; 0 = nothing to draw
  StateEntry entries[kMaxStateEntries];
  std::int32_t drawnCount = 0;
  std::int32_t jetEntries[kRemotePositionCount] = {};
  Vector3 positions[kRemotePositionCount];
  Vector3 smoothed[kRemotePositionCount];

  int EntryCount() const { return static_cast<int>(size / kStateEntrySize); }
};

static_assert(std::is_trivially_copyable_v<RemotePlayer>);

// The latest and the previous snapshot of every slot, indexed alike.
struct RemoteSlots {
  std::array<RemotePlayer, kRemoteSlotCount> latest;
  std::array<RemotePlayer, kRemoteSlotCount> previous;
};
