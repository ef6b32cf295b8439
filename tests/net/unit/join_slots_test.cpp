// Which slot makes room for a connection request or a Hello, and when a slot's time is up: tables of
// slot lists with the default bounds (16 in all, 4 from one address; 4 unheard players from one
// address; 5 s and 3 s).
#include "platform/network/join_slots.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using join_slots::Room;
using join_slots::Slot;
using join_slots::Stage;

// Addresses are bare numbers; the full-list case also uses a third address, 3.
constexpr std::uint32_t kA = 1, kB = 2;  // two addresses
constexpr std::uint32_t kNow = 100000;

// `count` slots of `stage` from `address`, numbered from `first`; the lower the number, the older the
// slot (10 ms apart, all younger than any time limit).
std::vector<Slot> Slots(std::size_t first, std::size_t count, std::uint32_t address, Stage stage) {
  std::vector<Slot> slots;
  // Slot i is stamped kNow - 2000 + 10·i: slot 0 is 2000 ms old and slot 28 is 1720 ms old. Every
  // slot is under the 3 s and 5 s limits, and its number is also its place in the joined list, so
  // pushOut can be read either way.
  for (std::size_t i = first; i < first + count; ++i)
    slots.push_back({i, address, stage, kNow - 2000 + static_cast<std::uint32_t>(i) * 10});
  return slots;
}

std::vector<Slot> Joined(std::vector<std::vector<Slot>> parts) {
  std::vector<Slot> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(JoinSlotsTest, AConnectionRequestPushesOutWhatHasWaitedLongestOfItsAddressOrOfAll) {
  std::vector<Slot> leavingLast = Slots(0, 4, kA, Stage::kWaitingHello);
  // The youngest slot is the leaving one, yet the table expects it pushed out (3) before the older
  // silent links.
  leavingLast[3].stage = Stage::kLeaving;
  const struct {
    const char* name;
    std::vector<Slot> slots;
    std::uint32_t from;
    Room room;
  } cases[] = {
      {"room", Slots(0, 3, kA, Stage::kWaitingHello), kA, {true, false, std::nullopt}},
      {"players do not count", Joined({Slots(0, 29, kA, Stage::kPlayer), Slots(29, 3, kA, Stage::kHandshake)}), kA,
       {true, false, std::nullopt}},
      {"unheard players do not count", Joined({Slots(0, 4, kA, Stage::kUnheard)}), kA, {true, false, std::nullopt}},
      {"the address's fifth: its oldest", Joined({Slots(0, 2, kB, Stage::kHandshake), Slots(2, 4, kA, Stage::kWaitingHello)}),
       kA, {true, false, 2}},
      {"a silent link before an older handshake", Joined({Slots(0, 2, kA, Stage::kHandshake), Slots(2, 2, kA, Stage::kWaitingHello)}),
       kA, {true, false, 2}},
      {"handshakes: the oldest", Slots(0, 4, kA, Stage::kHandshake), kA, {true, false, 0}},
      {"a link on its way out first", leavingLast, kA, {true, false, 3}},
      {"another address has room", Slots(0, 4, kA, Stage::kWaitingHello), kB, {true, false, std::nullopt}},
      {"the whole list full: the oldest of all",
       Joined({Slots(0, 4, kB, Stage::kHandshake), Slots(4, 3, kA, Stage::kHandshake), Slots(7, 9, 3, Stage::kHandshake)}),
       kA, {true, false, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // PeerLimits{} gives the default bounds. In the last row, A holds only 3 of its 4, but the 16
    // slots fill the list, so the oldest of all is pushed out: slot 0, from kB.
    const Room room = join_slots::ForRequest(c.slots, c.from, kNow, PeerLimits{});
    EXPECT_EQ(room.admit, c.room.admit);
    EXPECT_EQ(room.wait, c.room.wait);
    EXPECT_EQ(room.pushOut, c.room.pushOut);
  }
  PeerLimits none;
  none.maxPendingPerAddress = 0;
  // With a limit of 0 the address is already at its bound while the list is empty, so there is
  // nothing to push out and the request is refused.
  EXPECT_FALSE(join_slots::ForRequest({}, kA, kNow, none).admit);  // nothing to push out: refused
}

// A Hello from an address that already has 4 unheard players waits, whether or not the session is
// full. When the session is full, only an unheard slot can be pushed out: the oldest one, 27, even
// though it is from kB. Slots of players already heard from are never pushed out, so a full list
// of them refuses the Hello.
TEST(JoinSlotsTest, AHelloWaitsForItsAddressesUnheardPlayersAndPushesOutTheOldestWhenTheSessionIsFull) {
  const struct {
    const char* name;
    std::vector<Slot> slots;
    bool full;
    Room room;
  } cases[] = {
      {"room", Joined({Slots(0, 3, kA, Stage::kUnheard), Slots(3, 9, kA, Stage::kWaitingHello)}), false, {true, false, std::nullopt}},
      {"the address's fifth waits", Joined({Slots(0, 1, kB, Stage::kUnheard), Slots(1, 4, kA, Stage::kUnheard)}), false,
       {false, true, std::nullopt}},
      {"the address's fifth waits in a full session too",
       Joined({Slots(0, 25, kB, Stage::kPlayer), Slots(25, 4, kA, Stage::kUnheard)}), true, {false, true, std::nullopt}},
      {"full: the oldest unheard of all", Joined({Slots(0, 27, kB, Stage::kPlayer), Slots(27, 2, kB, Stage::kUnheard)}), true,
       {true, false, 27}},
      {"full of players heard from: refused", Slots(0, 29, kB, Stage::kPlayer), true, {false, false, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Room room = join_slots::ForHello(c.slots, kA, kNow, c.full, PeerLimits{});
    EXPECT_EQ(room.admit, c.room.admit);
    EXPECT_EQ(room.wait, c.room.wait);
    EXPECT_EQ(room.pushOut, c.room.pushOut);
  }
}

TEST(JoinSlotsTest, SlotsWithoutAPlayerLastFiveSecondsAndUnheardPlayersThree) {
  const struct {
    Stage stage;
    std::uint32_t age;
    bool expired;
  } cases[] = {
      {Stage::kHandshake, 5000, false},    {Stage::kHandshake, 5001, true},  {Stage::kWaitingHello, 5001, true},
      {Stage::kLeaving, 5001, true},       {Stage::kUnheard, 3000, false},   {Stage::kUnheard, 3001, true},
      {Stage::kPlayer, 600000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    SCOPED_TRACE(c.age);
    // Ages across the wrap of the millisecond clock count the same.
    for (std::uint32_t now : {kNow, 1000u}) {
      // With now = 1000 the stamp wraps in uint32: 1000 - 5001 gives 4294963295. The same
      // expectation must still hold, so Expired has to take the age as an unsigned difference.
      const Slot slot{0, kA, c.stage, now - c.age};
      EXPECT_EQ(join_slots::Expired(slot, now, PeerLimits{}), c.expired);
    }
  }
}

}  // namespace
