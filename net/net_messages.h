// The application messages that the simulators of one session exchange, byte for byte: every message
// is little-endian and begins with a u16 type. The vehicle state carries 16-byte entries, one per chip
// and one absolute entry before every chip without parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class World;
struct Chip;

enum class NetMessageType : std::uint16_t {
  kVehicleState = 0,
  kChatMessage = 1,
  kPingRequest = 2,
  kPingReply = 3,
  kPingReport = 4,
  kClearSlot = 0xFFFF,
};

constexpr std::size_t kStateEntrySize = 16;
constexpr std::size_t kMaxStateEntries = 532;   // what a receiving slot holds
constexpr std::size_t kMaxVehicleStateSize = 2 + kStateEntrySize * kMaxStateEntries;  // 8514
constexpr std::size_t kPingMessageSize = 18;
constexpr std::uint16_t kAbsoluteEntryBase = 512;  // codes at or above it (low 12 bits) are absolute
constexpr std::size_t kChatTextMax = 255;          // what the chat input takes

// One entry of a vehicle state, kept as its wire bytes; the accessors read them little-endian.
struct StateEntry {
  std::uint8_t bytes[kStateEntrySize] = {};

  std::uint16_t Code() const { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }
  // Low 12 bits: the root's world index (chip entry) or 512 + the chip's world index (absolute entry).
  int Index() const { return Code() & 0xFFF; }
  // The chip's direction on its parent: the code read as signed 16 bits, shifted right by 12.
  int Direction() const { return static_cast<std::int16_t>(Code()) >> 12; }
  bool IsAbsolute() const { return Index() >= kAbsoluteEntryBase; }
  std::uint16_t Colour() const { return static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8); }
  std::uint8_t Kind() const { return bytes[4]; }
  std::uint8_t Value() const { return bytes[5]; }
  std::int16_t Offset(int axis) const {
    return static_cast<std::int16_t>(bytes[6 + 2 * axis] | bytes[7 + 2 * axis] << 8);
  }
  std::int8_t QuaternionPart(int part) const { return static_cast<std::int8_t>(bytes[12 + part]); }
  // Absolute entries: the position's three floats.
  float Position(int axis) const;
};
static_assert(sizeof(StateEntry) == kStateEntrySize);

// Kind byte flags.
constexpr std::uint8_t kKindTypeMask = 0x3F;
constexpr std::uint8_t kKindFlag40 = 0x40;  // spinning wheel, option jet
constexpr std::uint8_t kKindFlag80 = 0x80;  // reversing jet

// The 15-bit colour field of a COLOR value (0xRRGGBB held as a float).
std::uint16_t PackColour(float color);
// The kind and value bytes of a chip (its type's value formula and flags).
void PackKindAndValue(const Chip& chip, float frameTime, std::uint8_t& kind, std::uint8_t& value);

// Writes the state of every chip of `world` into `buffer` (at least kMaxVehicleStateSize bytes) and
// returns the size, 2 + 16 × n. Chips that would take the message past 532 entries are left out.
std::size_t BuildVehicleState(const World& world, std::uint8_t* buffer);

// A chat message of `text` (cut at kChatTextMax bytes) with its terminating zero; returns the size.
std::size_t BuildChatMessage(std::string_view text, std::uint8_t* buffer, std::size_t capacity);
// The 18-byte ping messages; fields behind the last one a type writes are zero.
void BuildPing(NetMessageType type, std::uint32_t t0, std::uint32_t t1, std::uint32_t t2,
               std::uint8_t (&buffer)[kPingMessageSize]);
