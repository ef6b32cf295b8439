// The application messages byte for byte: the vehicle state of a small model, the colour, kind and
// value bytes of each chip type, chat and ping.
#include "net/net_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "physics/chip.h"
#include "physics/world.h"

namespace {

Chip* AddBox(World& world) { return world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0); }

// A core at (1, 2, 3), a chip 0.5 m behind it to the west and a reversing jet two chips on to the
// north, 0.25 m higher: offsets and quaternions exact in binary.
struct SmallModel {
  SmallModel() : world(1.0f / 30.0f, 10) {
    Chip* core = AddBox(world);
    Chip* chip = AddBox(world);
    Chip* jet = AddBox(world);
    world.ConnectFixed(core, {0, 0, 0.3f}, chip, {0, 0, -0.3f}, {1, 0, 0}, 0);
    world.ConnectFixed(chip, {0, 0, 0.3f}, jet, {0, 0, -0.3f}, {1, 0, 0}, 0);
    for (Chip* c : {core, chip, jet}) {
      c->rotation = Matrix4();
      c->orientation = Quaternion(0, 0, 0, 1);
    }
    core->position = {1, 2, 3};
    chip->position = {1, 2, 3.5f};
    chip->type = ChipType::kChip;
    chip->direction = 1;
    chip->color = static_cast<float>(0x0000FF);
    jet->position = {1, 2.25f, 4};
    jet->type = ChipType::kJet;
    jet->direction = 2;
    jet->color = static_cast<float>(0xFF0000);
    jet->power = -3000.0f;
  }
  World world;
};

TEST(NetMessagesTest, SmallModelGivesTheGoldenVehicleState) {
  SmallModel model;
  std::vector<std::uint8_t> buffer(kMaxVehicleStateSize);
  const std::size_t size = BuildVehicleState(model.world, buffer.data());
  const std::vector<std::uint8_t> expected = {
      0x00, 0x00,                                                  // type 0
      0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,              // absolute entry of chip 0, x = 1
      0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,              // y = 2, z = 3
      0x00, 0x00, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00,              // core: root 0, white, CORE, 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64,              // offsets 0, quaternion (0, 0, 0, 1)
      0x00, 0x10, 0x1F, 0x00, 0x01, 0x00, 0x00, 0x00,              // chip: direction 1, blue, CHIP
      0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x64,              // z offset 50 cm
      0x00, 0x20, 0x00, 0x7C, 0x87, 0x4B, 0x00, 0x00,              // jet: direction 2, red, reversing, 75
      0x19, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x64,              // offsets (0, 25, 100) cm
  };
  ASSERT_EQ(size, 66u);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size), expected);
}

TEST(NetMessagesTest, BrokenOffChipGetsItsOwnAbsoluteEntry) {
  SmallModel model;
  model.world.Detach(model.world.chips[2]);
  std::vector<std::uint8_t> buffer(kMaxVehicleStateSize);
  ASSERT_EQ(BuildVehicleState(model.world, buffer.data()), 2u + 16u * 5u);
  StateEntry absolute, own;
  std::memcpy(absolute.bytes, buffer.data() + 2 + 16 * 3, 16);
  std::memcpy(own.bytes, buffer.data() + 2 + 16 * 4, 16);
  EXPECT_EQ(absolute.Index(), 512 + 2);
  EXPECT_FLOAT_EQ(absolute.Position(1), model.world.chips[2]->position.y);
  EXPECT_EQ(own.Index(), 2);  // its own root now
  EXPECT_EQ(own.Offset(0), 0);
}

TEST(NetMessagesTest, FarChipWrapsItsOffsetAndFullWorldStaysWithin532Entries) {
  SmallModel model;
  model.world.chips[1]->position = {1, 2, 3 + 400.0f};  // 40000 cm
  std::vector<std::uint8_t> buffer(kMaxVehicleStateSize);
  BuildVehicleState(model.world, buffer.data());
  StateEntry chip;
  std::memcpy(chip.bytes, buffer.data() + 2 + 32, 16);
  EXPECT_EQ(chip.Offset(2), static_cast<std::int16_t>(40000 - 65536));

  // 512 loose chips need 1024 entries: the message stops at 532.
  World full(1.0f / 30.0f, 10);
  while (AddBox(full) != nullptr) {
  }
  ASSERT_EQ(full.chipCount, 512);
  EXPECT_EQ(BuildVehicleState(full, buffer.data()), kMaxVehicleStateSize);
}

TEST(NetMessagesTest, ColourFieldKeepsTheTopFiveBitsOfEachComponent) {
  const struct {
    std::uint32_t color;
    std::uint16_t field;
  } cases[] = {{0xFFFFFF, 0x7FFF}, {0xFF0000, 0x7C00}, {0x00FF00, 0x03E0}, {0x0000FF, 0x001F},
               {0x000000, 0x0000}, {0x808080, 0x4210}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(PackColour(static_cast<float>(c.color)), c.field);
  }
  // Out-of-range and NaN colours are defined, not undefined behaviour.
  PackColour(std::numeric_limits<float>::quiet_NaN());
  PackColour(1e30f);
  PackColour(-1e30f);
}

TEST(NetMessagesTest, KindAndValueBytesByChipType) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    ChipType type;
    float option, effect, power;
    std::int32_t ghost;
    std::uint8_t kind, value;
  } cases[] = {
      {"reversing jet", ChipType::kJet, 0, 0, -3000, 0, 0x87, 75},
      {"idle jet", ChipType::kJet, 0, 0, 0, 0, 0x07, 0},
      {"full jet", ChipType::kJet, 0, 0, 10000, 0, 0x07, 125},
      {"past full jet", ChipType::kJet, 0, 0, 1e9f, 0, 0x07, 125},
      {"balloon at rest", ChipType::kJet, 2, 0, 0, 0, 0x47, 5},
      {"huge balloon", ChipType::kJet, 1, 0, 1e12f, 0, 0x47, 250},
      {"NaN option counts as balloon", ChipType::kJet, nan, 0, 0, 0, 0x47, 5},
      {"wheel option 1 effect 1", ChipType::kWheel, 1, 1, 0, 0, 0x04, 25},
      {"free wheel", ChipType::kRlw, 0, 2, 0, 0, 0x05, 52},
      {"arm", ChipType::kArm, 50000, 0, 0, 0, 0x0A, 10},
      {"ghost frame", ChipType::kFrame, 0, 0, 0, 1, 0x21, 1},
      {"trim frame", ChipType::kTrimF, 0, 0, 0, 0, 0x23, 0},
      {"cowl option", ChipType::kCowl, 3, 0, 0, 0, 0x09, 3},
      {"weight option", ChipType::kWeight, 258, 0, 0, 0, 0x08, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chip chip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f);
    chip.type = c.type;
    chip.option = c.option;
    chip.effect = c.effect;
    chip.power = c.power;
    chip.ghost = c.ghost;
    std::uint8_t kind = 0, value = 0;
    PackKindAndValue(chip, 1.0f / 30.0f, kind, value);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(value, c.value);
  }
}

TEST(NetMessagesTest, WheelSpinningFasterThanTenPiRadiansPerSecondIsFlagged) {
  World world(1.0f / 30.0f, 10);
  Chip* hub = AddBox(world);
  Chip* wheel = AddBox(world);
  world.ConnectAxle(hub, {0, 0, 0}, wheel, {0, 0, 0}, {1, 0, 0}, 0);
  wheel->type = ChipType::kWheel;
  wheel->rotation = Matrix4();
  for (const auto& [spin, flagged] : {std::pair{31.0f, false}, std::pair{32.0f, true}, std::pair{-40.0f, true}}) {
    SCOPED_TRACE(spin);
    wheel->angularVelocity = {spin, 0, 0};
    std::uint8_t kind = 0, value = 0;
    PackKindAndValue(*wheel, world.frameTime, kind, value);
    EXPECT_EQ((kind & kKindFlag40) != 0, flagged);
  }
  // A wheel turned about z: its axle runs along (0.6, 0.8, 0). The spin is measured by per-component
  // products with that axis, neither by the dot product nor about the unturned axis.
  wheel->rotation = Matrix4::FromMatrix3(0.6f, 0.8f, 0, -0.8f, 0.6f, 0, 0, 0, 1);
  const struct {
    Vector3 spin;
    bool flagged;
  } tilted[] = {
      {{30, 30, 0}, false},  // 30 (the dot product gives 42)
      {{40, -30, 0}, true},  // 33.9 (the dot product gives 0)
      {{0, 45, 0}, true},    // 36 (about the unturned axis 0)
      {{40, 0, 0}, false},   // 24 (about the unturned axis 40)
  };
  for (const auto& t : tilted) {
    SCOPED_TRACE(testing::Message() << t.spin.x << "," << t.spin.y);
    wheel->angularVelocity = t.spin;
    std::uint8_t kind = 0, value = 0;
    PackKindAndValue(*wheel, world.frameTime, kind, value);
    EXPECT_EQ((kind & kKindFlag40) != 0, t.flagged);
  }
}

TEST(NetMessagesTest, ChatAndPingLayouts) {
  std::uint8_t chat[300];
  ASSERT_EQ(BuildChatMessage("hi", chat, sizeof chat), 5u);
  EXPECT_EQ(std::vector<std::uint8_t>(chat, chat + 5), (std::vector<std::uint8_t>{1, 0, 'h', 'i', 0}));
  EXPECT_EQ(BuildChatMessage(std::string(400, 'x'), chat, sizeof chat), 258u);  // cut at 255
  EXPECT_EQ(BuildChatMessage("hi", chat, 4), 0u);

  std::uint8_t ping[kPingMessageSize];
  BuildPing(NetMessageType::kPingReport, 0x01020304, 0xA0B0C0D0, 0xFFFFFFFF, ping);
  const std::vector<std::uint8_t> expected = {4, 0, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(ping, ping + kPingMessageSize), expected);
  BuildPing(NetMessageType::kPingRequest, 7, 8, 9, ping);
  EXPECT_EQ(ping[6], 0);  // t1 not set in a request
}

}  // namespace
