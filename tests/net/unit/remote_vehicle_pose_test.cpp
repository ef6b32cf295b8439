// The remote vehicles' blended poses: blend weights, counting rules, guards against what a state may
// hold, jets and the marker.
#include "net/remote_vehicle_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "physics/chip.h"
#include "platform/network/byte_io.h"

namespace {

// The first two bytes hold kAbsoluteEntryBase + chip, and bytes 4, 8 and 12 hold x, y and z.
StateEntry Absolute(int chip, Vector3 p) {
  StateEntry e;
  StoreU16(e.bytes, static_cast<std::uint16_t>(kAbsoluteEntryBase + chip));
  std::memcpy(e.bytes + 4, &p.x, 4);
  std::memcpy(e.bytes + 8, &p.y, 4);
  std::memcpy(e.bytes + 12, &p.z, 4);
  return e;
}

// Byte 4 holds the type OR'd with flags, byte 5 the value, bytes 10 and 11 dz and byte 15 qw. A dz
// of 50 puts the next chip 0.5 further along z, as the first-state test shows (6 + 0.5).
StateEntry ChipEntry(ChipType type, std::uint8_t value = 0, std::int16_t dz = 0, std::uint8_t flags = 0,
                     std::int8_t qw = 100) {
  StateEntry e;
  e.bytes[4] = static_cast<std::uint8_t>(static_cast<int>(type) | flags);
  e.bytes[5] = value;
  StoreU16(e.bytes + 10, static_cast<std::uint16_t>(dz));
  e.bytes[15] = static_cast<std::uint8_t>(qw);
  return e;
}

// The structures live on the heap because a state holds up to kMaxStateEntries entries. Id 5 marks
// the slot as taken, and the free-slot test sets id 0.
struct Slot {
  Slot() {
    latest->id = 5;
    previous->id = 5;
  }
  // The size follows the entry count: three entries give 2 + 48 = 50.
  void Set(RemotePlayer& r, std::initializer_list<StateEntry> entries, std::uint32_t arrival) {
    int k = 0;
    for (const StateEntry& e : entries) r.entries[k++] = e;
    r.size = static_cast<std::uint32_t>(2 + 16 * k);
    r.arrivalTime = arrival;
  }
  std::unique_ptr<RemotePlayer> latest = std::make_unique<RemotePlayer>();
  std::unique_ptr<RemotePlayer> previous = std::make_unique<RemotePlayer>();
  std::unique_ptr<RemotePose> pose = std::make_unique<RemotePose>();
};

// The weight is (now - latest arrival) / gap between the two arrivals, capped at 1. At 1187 that
// is 62 / 125; from 1250 on it stays 1.
TEST(RemotePoseTest, BlendWeightFollowsTheMessageGap) {
  Slot s;
  s.Set(*s.previous, {Absolute(0, {0, 0, 0}), ChipEntry(ChipType::kCore)}, 1000);
  s.Set(*s.latest, {Absolute(0, {1, 0, 0}), ChipEntry(ChipType::kCore)}, 1125);
  const struct {
    std::uint32_t now;
    float t;
  } cases[] = {{1125, 0.0f}, {1187, 62.0f / 125.0f}, {1250, 1.0f}, {5000, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_FLOAT_EQ(RemoteBlendWeight(*s.latest, *s.previous, c.now), c.t);
  }
  // Sizes differ: the latest state alone.
  s.Set(*s.previous, {ChipEntry(ChipType::kCore)}, 1000);
  // When the two sizes differ, the previous state cannot be blended entry by entry, so the weight
  // is 1.
  EXPECT_FLOAT_EQ(RemoteBlendWeight(*s.latest, *s.previous, 1130), 1.0f);
}

// With no previous state, the pose holds the reported positions at every time. The absolute entry
// draws no chip, so two entries give count 2. The anchor takes the root's position.
TEST(RemotePoseTest, FirstStateOfAPlayerStandsWhereReportedUntilTheNext) {
  Slot s;
  s.Set(*s.latest, {Absolute(0, {2, 4, 6}), ChipEntry(ChipType::kCore), ChipEntry(ChipType::kChip, 0, 50)}, 1000);
  s.previous->size = 0;  // nothing of this player before (the slot was just filled)
  for (std::uint32_t now : {1000u, 1100u, 1400u}) {
    SCOPED_TRACE(now);
    ComputeRemotePose(*s.latest, *s.previous, now, {}, *s.pose);
    ASSERT_EQ(s.pose->count, 2);
    EXPECT_FLOAT_EQ(s.pose->chips[0].world.m41, 2.0f);
    EXPECT_FLOAT_EQ(s.pose->chips[0].world.m42, 4.0f);
    EXPECT_FLOAT_EQ(s.pose->chips[1].world.m43, 6.5f);
    EXPECT_FLOAT_EQ(s.latest->anchor.y, 4.0f);
  }
}

TEST(RemotePoseTest, SizeChangeContinuesTheRootsLineAveragedWithTheLastDraw) {
  Slot s;
  s.Set(*s.previous, {Absolute(0, {0, 0, 0}), ChipEntry(ChipType::kCore)}, 1000);
  // positions[0] is the root's earlier position Rp, and smoothed[0] is the last drawn root S.
  s.previous->positions[0] = {1, 0, 0};
  s.Set(*s.latest, {Absolute(0, {2, 0, 0}), ChipEntry(ChipType::kCore), ChipEntry(ChipType::kChip)}, 1125);
  s.latest->smoothed[0] = {2, 0, 0};
  ComputeRemotePose(*s.latest, *s.previous, 1130, {}, *s.pose);
  // t = 1 (sizes differ): base = ((R + (R - Rp)) + S) / 2 = ((2 + 1) + 2) / 2.
  EXPECT_FLOAT_EQ(s.pose->chips[0].world.m41, 2.5f);
  EXPECT_FLOAT_EQ(s.latest->smoothed[0].x, 3.0f);  // 2 + (2 - 1)
}

// A hidden cowl is not counted, which moves the frames down one index. A frame with value 1 is
// hidden while ghosts are off.
TEST(RemotePoseTest, CowlsAndGhostsFollowTheDisplayFlags) {
  Slot s;
  s.Set(*s.latest,
        {Absolute(0, {0, 0, 0}), ChipEntry(ChipType::kCore), ChipEntry(ChipType::kCowl, 2),
         ChipEntry(ChipType::kFrame, 1), ChipEntry(ChipType::kFrame, 0)},
        1000);
  RemoteDrawOptions options;
  options.showCowl = false;
  options.showGhost = false;
  ComputeRemotePose(*s.latest, *s.previous, 1000, options, *s.pose);
  ASSERT_EQ(s.pose->count, 3);  // the cowl is not counted
  EXPECT_EQ(s.pose->chips[1].type, static_cast<int>(ChipType::kFrame));
  EXPECT_TRUE(s.pose->chips[1].hidden);
  EXPECT_FALSE(s.pose->chips[2].hidden);
  options.showCowl = true;
  options.showGhost = true;
  ComputeRemotePose(*s.latest, *s.previous, 1000, options, *s.pose);
  ASSERT_EQ(s.pose->count, 4);
  EXPECT_FALSE(s.pose->chips[2].hidden);
}

// All 532 entries are jets with extreme values and no absolute entry. drawnCount stops at
// kRemotePositionCount, and each matrix stays finite.
TEST(RemotePoseTest, WhatAStateMayHoldStaysWithinTheTablesAndFinite) {
  Slot s;
  // 532 chip entries, zero and extreme quaternions, no absolute entry.
  for (std::size_t k = 0; k < kMaxStateEntries; ++k) {
    s.latest->entries[k] = ChipEntry(ChipType::kJet, 255, 32767, 0, k % 2 == 0 ? 0 : -128);
    s.latest->entries[k].bytes[12] = k % 3 == 0 ? 0x80 : 0x7F;
    StoreU16(s.latest->entries[k].bytes, static_cast<std::uint16_t>(0xF000 | (k % 512)));  // direction -1
  }
  s.latest->size = kMaxVehicleStateSize;
  s.previous->size = kMaxVehicleStateSize;
  s.latest->arrivalTime = 2000;
  s.previous->arrivalTime = 1900;
  ComputeRemotePose(*s.latest, *s.previous, 2050, {}, *s.pose);
  EXPECT_EQ(s.latest->drawnCount, kRemotePositionCount);
  for (int i = 0; i < s.pose->count; ++i) {
    const Matrix4& m = s.pose->chips[i].world;
    for (float v : {m.m11, m.m22, m.m33, m.m41, m.m42, m.m43}) ASSERT_TRUE(std::isfinite(v)) << i;
  }
  auto flames = std::make_unique<RemoteJetFlames>();
  ComputeRemoteJetFlames(*s.latest, *s.previous, *flames);
  EXPECT_GT(flames->count, 0);
}

// Two jets without the 0x40 flag get flames, in entry order. The flagged jet at chips[3] gets no
// flame but is drawn scaled.
TEST(RemotePoseTest, JetFlamesAndMarker) {
  Slot s;
  s.Set(*s.latest,
        {Absolute(0, {0, 0, 0}), ChipEntry(ChipType::kCore), ChipEntry(ChipType::kJet, 75, 60, kKindFlag80),
         ChipEntry(ChipType::kJet, 0), ChipEntry(ChipType::kJet, 50, 0, kKindFlag40)},
        1000);
  ComputeRemotePose(*s.latest, *s.previous, 1000, {}, *s.pose);
  EXPECT_FLOAT_EQ(s.pose->chips[3].jetScale, 5.0f);  // an option jet is drawn scaled
  auto flames = std::make_unique<RemoteJetFlames>();
  ComputeRemoteJetFlames(*s.latest, *s.previous, *flames);
  ASSERT_EQ(flames->count, 2);  // the plain jets only
  EXPECT_FLOAT_EQ(flames->flames[0].scale, -1.5f);
  EXPECT_FLOAT_EQ(flames->flames[0].world.m43, 0.6f);
  EXPECT_FLOAT_EQ(flames->flames[1].scale, 0.0f);

  // The marker height follows drawnCount: 27 chips give about 2.199 above the anchor, and one chip
  // about 1.533.
  s.latest->anchor = {0, 0, 0};
  s.latest->drawnCount = 27;
  EXPECT_NEAR(RemoteMarkerPosition(*s.latest).y, 2.199f, 0.001f);
  s.latest->drawnCount = 1;
  EXPECT_NEAR(RemoteMarkerPosition(*s.latest).y, 1.533f, 0.001f);
}

// An id of 0 draws nothing even with a valid state.
TEST(RemotePoseTest, FreeSlotDrawsNothing) {
  Slot s;
  s.latest->id = 0;
  s.Set(*s.latest, {Absolute(0, {0, 0, 0}), ChipEntry(ChipType::kCore)}, 1000);
  ComputeRemotePose(*s.latest, *s.previous, 1000, {}, *s.pose);
  EXPECT_EQ(s.pose->count, 0);
}

}  // namespace
