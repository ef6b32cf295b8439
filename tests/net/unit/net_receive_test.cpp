// The receive path with well-formed and malformed messages: nothing is written out of bounds, a bad
// message changes nothing, and the session goes on taking good ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "net/net_messages.h"
#include "net/net_play.h"
#include "platform/time/clock.h"
#include "platform/network/byte_io.h"

namespace {

// The constructor writes kSenderId into slot kSenderSlot of the latest states, so the receive path
// finds the sender's slot by this id; the stranger's id, 99, matches no slot.
constexpr std::uint32_t kSenderId = 7;
constexpr int kSenderSlot = 2;

// Builds a state message: two zero bytes of type, which the receive path takes as a vehicle state,
// then 16 bytes per entry. Four entries give 2 + 64 = 66 bytes, and zero entries give only the
// type. The first entry carries the absolute code, and each later entry gets 100 in its last byte,
// the byte that the zero-quaternion case below sets back to 0.
std::vector<std::uint8_t> VehicleState(std::size_t entries) {
  std::vector<std::uint8_t> m(2 + 16 * entries, 0);
  if (entries > 0) {
    StoreU16(m.data() + 2, kAbsoluteEntryBase);  // chip 0 at the origin
    for (std::size_t k = 1; k < entries; ++k) m[2 + 16 * k + 15] = 100;
  }
  return m;
}

// A two-entry state whose first entry holds the given code and a float at offset 4 of that entry.
// The cases use it to feed codes past the table and positions that are not finite.
std::vector<std::uint8_t> WithAbsolute(std::uint16_t code, float x) {
  std::vector<std::uint8_t> m = VehicleState(2);
  StoreU16(m.data() + 2, code);
  std::memcpy(m.data() + 2 + 4, &x, 4);
  return m;
}

// Puts the 16-bit type in the first two bytes, in StoreU16's byte order, and the body right after
// it.
std::vector<std::uint8_t> Message(std::uint16_t type, std::vector<std::uint8_t> body) {
  // Sized once and filled in place: growing it by insert trips a false array-bounds warning of GCC 12
  // at -O2.
  std::vector<std::uint8_t> m(2 + body.size());
  StoreU16(m.data(), type);
  std::copy(body.begin(), body.end(), m.begin() + 2);
  return m;
}

class NetReceiveTest : public ::testing::Test {
 protected:
  // dialogExists must be true, or chat messages are not logged (the last step of the chat test
  // shows this). Only the sender gets a slot.
  NetReceiveTest() : net(clock, {}) {
    net.dialogExists = true;
    net.remotePlayers->latest[kSenderSlot].id = kSenderId;
    sender.id = kSenderId;
    std::strcpy(sender.name, "Bob#FF0000");
    stranger.id = 99;
    std::strcpy(stranger.name, "Eve");
  }

  // Exactly `bytes`, on the heap, so that any read past them trips the address sanitizer.
  void Receive(NetPlayer* from, const std::vector<std::uint8_t>& bytes) {
    // At least one byte is allocated, so an empty message still passes a valid pointer while its
    // size stays 0.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    // The guard holds the session lock only for this call and releases it before the test reads
    // the slot.
    std::lock_guard<std::mutex> guard(net.session.lock);
    OnNetReceive(net, from, static_cast<std::uint32_t>(bytes.size()), copy.get());
  }
  // 0 means the slot holds no state.
  std::uint32_t LatestSize() const { return net.remotePlayers->latest[kSenderSlot].size; }

  // Starting at 1000 makes the first state's arrivalTime 1000; Advance(125) makes the next 1125.
  ManualClock clock{1000};
  NetPlay net;
  NetPlayer sender, stranger;
};

// Each accepted state moves the slot's latest state into previous, so after two messages previous
// holds the 66-byte state and latest the 98-byte one.
TEST_F(NetReceiveTest, VehicleStateAdvancesTheSlotPair) {
  Receive(&sender, VehicleState(4));
  clock.Advance(125);
  Receive(&sender, VehicleState(6));
  const RemotePlayer& latest = net.remotePlayers->latest[kSenderSlot];
  const RemotePlayer& previous = net.remotePlayers->previous[kSenderSlot];
  EXPECT_EQ(latest.size, 2u + 16 * 6);
  EXPECT_EQ(latest.arrivalTime, 1125u);
  EXPECT_EQ(previous.size, 2u + 16 * 4);
  EXPECT_EQ(previous.arrivalTime, 1000u);
  EXPECT_EQ(latest.EntryCount(), 6);
  // The largest message fills the slot exactly.
  Receive(&sender, VehicleState(kMaxStateEntries));
  // The slot holds exactly 2 + 16 * kMaxStateEntries bytes, and the case list below calls that 532
  // entries.
  EXPECT_EQ(LatestSize(), kMaxVehicleStateSize);
}

// Each case is preceded by a good five-entry state (82 bytes) and followed by a two-entry one (34
// bytes). A case either leaves 82 or puts exactly its own bytes in the slot: 2 for "type only", 50
// for the zero quaternions. A 55-byte body, 2 + 48 + 5, fits no whole entry count and is refused.
TEST_F(NetReceiveTest, MalformedMessagesChangeNothingAndTheSessionGoesOn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::uint8_t> zeroQuaternions = VehicleState(3);
  for (int k = 1; k < 3; ++k) zeroQuaternions[2 + 16 * k + 15] = 0;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    NetPlayer* from;  // null: the sender
    bool takesState;  // a state that lands in the slot
  } cases[] = {
      {"empty", {}, nullptr, false},
      {"one byte", {0}, nullptr, false},
      {"type only", {0, 0}, nullptr, true},
      {"one byte past 532 entries", std::vector<std::uint8_t>(kMaxVehicleStateSize + 1, 0), nullptr, false},
      {"533 entries", VehicleState(533), nullptr, false},
      {"100000 bytes", std::vector<std::uint8_t>(100000, 0), nullptr, false},
      {"not 2 + 16 n", std::vector<std::uint8_t>(2 + 16 * 3 + 5, 0), nullptr, false},
      {"absolute index past 512", WithAbsolute(512 + 600, 1.0f), nullptr, false},
      {"largest code", WithAbsolute(0xFFFF, 1.0f), nullptr, false},
      {"NaN position", WithAbsolute(512, nan), nullptr, false},
      {"infinite position", WithAbsolute(512, std::numeric_limits<float>::infinity()), nullptr, false},
      {"zero quaternions", zeroQuaternions, nullptr, true},
      {"state from a stranger", VehicleState(3), &stranger, false},
      {"3-byte ping request", {2, 0, 1}, nullptr, false},
      {"3-byte ping reply", {3, 0, 1}, nullptr, false},
      {"3-byte ping report", {4, 0, 1}, nullptr, false},
      {"unknown type", Message(7, {1, 2, 3}), nullptr, false},
      {"clear slot from a stranger", Message(0xFFFF, {}), &stranger, false},
  };
  // Only messages from the sender count as dropped; a stranger's message is ignored without being
  // counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Receive(&sender, VehicleState(5));
    const std::uint32_t before = LatestSize();
    const std::string chatBefore = net.chat.JoinedText();
    const std::uint64_t droppedBefore = net.droppedMessages.load();
    // A null from in the table stands for the sender.
    Receive(c.from != nullptr ? c.from : &sender, c.bytes);
    EXPECT_EQ(LatestSize(), c.takesState ? c.bytes.size() : before);
    EXPECT_EQ(net.chat.JoinedText(), chatBefore);
    // Counted as malformed unless well formed (a state taken, or one from a player without a slot).
    EXPECT_EQ(net.droppedMessages.load() - droppedBefore, !c.takesState && c.from == nullptr ? 1u : 0u);
    // The next good message still lands.
    Receive(&sender, VehicleState(2));
    // 34 = 2 + 16 * 2, so the session still takes a good state after every bad case.
    EXPECT_EQ(LatestSize(), 2u + 32u);
  }
  // A null sender is dropped too.
  Receive(nullptr, VehicleState(1));
}

// Type 1 is chat. The shown name loses its '#' colour suffix, and the text ends at the first zero
// byte or at the message's end.
TEST_F(NetReceiveTest, ChatTextIsBoundedWithOrWithoutTerminator) {
  const auto endsWith = [](const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  Receive(&sender, Message(1, {'h', 'e', 'l', 'l', 'o', 0}));
  EXPECT_TRUE(endsWith(net.chat.JoinedText(), " Bob>hello\r\n")) << net.chat.JoinedText();
  Receive(&sender, Message(1, {'n', 'o', 'n', 'u', 'l'}));
  EXPECT_TRUE(endsWith(net.chat.JoinedText(), " Bob>nonul\r\n"));
  Receive(&sender, Message(1, {'a', 0, 'b'}));
  EXPECT_TRUE(endsWith(net.chat.JoinedText(), " Bob>a\r\n"));
  Receive(&sender, Message(1, std::vector<std::uint8_t>(5000, 'x')));
  const std::string text = net.chat.JoinedText();
  // Searching from size - 3 skips the final CRLF and finds the end of the line before it. The
  // whole last line, with time stamp, name and CRLF, is then kLineSize - 1 bytes.
  const std::size_t lastLine = text.rfind("\r\n", text.size() - 3);
  EXPECT_EQ(text.size() - (lastLine + 2), static_cast<std::size_t>(ChatLog::kLineSize - 1));
  EXPECT_TRUE(endsWith(text, "xxx\r\n"));

  // No dialog: no chat.
  net.dialogExists = false;
  // Without a dialog the chat message is dropped and the log stays as it was.
  Receive(&sender, Message(1, {'g', 'o', 'n', 'e', 0}));
  EXPECT_EQ(net.chat.JoinedText(), text);
}

// Type 4 with four 32-bit fields at offsets 2, 6, 10 and 14. They are shown signed, so 0x80000000
// appears as -2147483648.
TEST_F(NetReceiveTest, PingReportShowsFourSignedNumbersUnderTheSendersName) {
  std::vector<std::uint8_t> report(18, 0);
  StoreU16(report.data(), 4);
  StoreU32(report.data() + 2, 100);
  StoreU32(report.data() + 6, 0x80000000u);
  StoreU32(report.data() + 10, 130);
  Receive(&sender, report);
  const std::string text = net.chat.JoinedText();
  EXPECT_NE(text.find(" Bob>100 -2147483648 130 1000\r\n"), std::string::npos) << text;
}

// Type 0xFFFF empties both the latest and the previous state whatever its body holds.
// OnSessionTerminated then frees the slot (id 0), so a later state from the same sender finds no
// slot and is not stored.
TEST_F(NetReceiveTest, ClearSlotAndSessionEndStopTheDrawing) {
  Receive(&sender, VehicleState(3));
  Receive(&sender, VehicleState(3));
  Receive(&sender, Message(0xFFFF, {9, 9}));
  EXPECT_EQ(LatestSize(), 0u);
  EXPECT_EQ(net.remotePlayers->previous[kSenderSlot].size, 0u);
  Receive(&sender, VehicleState(3));
  OnSessionTerminated(net);
  EXPECT_EQ(net.remotePlayers->latest[kSenderSlot].id, 0u);
  EXPECT_EQ(LatestSize(), 0u);
  // No slot now: the next state finds none.
  Receive(&sender, VehicleState(3));
  EXPECT_EQ(LatestSize(), 0u);
}

}  // namespace
