// Packing the own vehicle and the other application messages.
#include "net/net_messages.h"

#include <cmath>
#include <cstring>

#include "physics/chip.h"
#include "base/float_to_int.h"
#include "base/scalar_math.h"
#include "physics/world.h"
#include "platform/network/byte_io.h"

namespace {

// "Rounded": add 0.5, then truncate toward zero.
int Rounded(float v) { return FloatToInt<int>(v + 0.5f); }

// Keeps the low 8 bits, so values wrap: 300 gives 44 and −1 gives 255.
std::uint8_t LowByte(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Stores the float's bit pattern unchanged as a u32.
void StoreF32(std::uint8_t* p, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  StoreU32(p, bits);
}

// Keeps the low 16 bits in two's complement, so −150 becomes 0xFF6A.
void StoreI16(std::uint8_t* p, int v) { StoreU16(p, static_cast<std::uint16_t>(v & 0xFFFF)); }

// Code 512 + the chip's index, two zero bytes where a chip entry has its colour, then the world
// position as three floats at offsets 4, 8 and 12.
void WriteAbsoluteEntry(const Chip& chip, std::uint8_t* e) {
  StoreU16(e, static_cast<std::uint16_t>(kAbsoluteEntryBase + chip.index));
  e[2] = e[3] = 0;
  StoreF32(e + 4, chip.position.x);
  StoreF32(e + 8, chip.position.y);
  StoreF32(e + 12, chip.position.z);
}

void WriteChipEntry(const Chip& chip, float frameTime, std::uint8_t* e) {
  // A chip whose root is null acts as its own root, so its offset is zero.
  const Chip& root = chip.root != nullptr ? *chip.root : chip;
  // The top 4 bits hold the direction and the low 12 bits the root's index; direction 3 with root
  // index 5 gives 0x3005.
  StoreU16(e, static_cast<std::uint16_t>(((chip.direction & 0xF) << 12) | (root.index & 0xFFF)));
  StoreU16(e + 2, PackColour(chip.color));
  PackKindAndValue(chip, frameTime, e[4], e[5]);
  const Vector3 offset = chip.position - root.position;
  // Offsets from the root are sent in hundredths and kept to 16 bits, so only about ±327 units fit
  // without wrapping.
  StoreI16(e + 6, FloatToInt<int>(offset.x * 100.0f));
  StoreI16(e + 8, FloatToInt<int>(offset.y * 100.0f));
  StoreI16(e + 10, FloatToInt<int>(offset.z * 100.0f));
  // A cowl's quaternion is not integrated: take it from its rotation matrix.
  const Quaternion q = chip.IsCowl() ? chip.rotation.ToQuaternion() : chip.orientation;
  // Each part × 100 goes in one byte. A unit quaternion's parts lie in [−1, 1], so −100..100 fits
  // a signed byte.
  e[12] = LowByte(FloatToInt<int>(q.x * 100.0f));
  e[13] = LowByte(FloatToInt<int>(q.y * 100.0f));
  e[14] = LowByte(FloatToInt<int>(q.z * 100.0f));
  e[15] = LowByte(FloatToInt<int>(q.w * 100.0f));
}

}  // namespace

float StateEntry::Position(int axis) const {
  // Reads the float at offset 4 + 4 × axis, the layout WriteAbsoluteEntry writes.
  const std::uint32_t bits = LoadU32(bytes + 4 + 4 * axis);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::uint16_t PackColour(float color) {
  const int c = FloatToInt<int>(color);
  // Keeps the top 5 bits of each channel of the integer 0xRRGGBB: red at bits 10–14, green at 5–9,
  // blue at 0–4. For example, 0xFF8040 gives 0x7C00 + 0x200 + 8 = 0x7E08.
  const int packed = ((c >> 19) << 10) + (((c >> 8) & 0xF8) << 2) + ((c >> 3) & 0x1F);
  return static_cast<std::uint16_t>(packed & 0xFFFF);
}

void PackKindAndValue(const Chip& chip, float frameTime, std::uint8_t& kind, std::uint8_t& value) {
  const int type = static_cast<int>(chip.type);
  kind = LowByte(type);
  // Unless a case below replaces it, the value byte is the option converted to an integer.
  int v = FloatToInt<int>(chip.option);
  switch (chip.type) {
    case ChipType::kWheel:
    case ChipType::kRlw: {
      // The rounded effect × 6.3 is shifted up by two bits, leaving the option in the low two bits
      // of the same byte.
      v = (Rounded(chip.effect * 6.3f) << 2) | v;
      if (chip.ownSlot != nullptr) {
        // Spin about the joint axis, by per-component products as the system measures it.
        const Vector3 a = chip.ownSlot->axis.TransformCoord(chip.rotation);
        const Vector3& w = chip.angularVelocity;
        const float s = std::sqrt((w.x * a.x) * (w.x * a.x) + (w.y * a.y) * (w.y * a.y) + (w.z * a.z) * (w.z * a.z));
        // The flag marks a spin faster than π/3 radians per frame. At frameTime 0.01 the bound is
        // about 104.7; at frameTime 0 the bound is infinite and the flag is never set.
        if (s > kPi / (3.0f * frameTime)) kind |= kKindFlag40;
      }
      break;
    }
    case ChipType::kArm:
      v = FloatToInt<int>(chip.option * 0.0002f);
      break;
    case ChipType::kJet:
      if (chip.option != 0.0f) {  // NaN counts as not 0
        kind |= kKindFlag40;
        // Size grows with the cube root of |power|, is clamped to 0.5..25 and is sent in tenths.
        // Power 1000 gives 0.2 × 10 = 2, so the value is 20.
        float size = 0.2f * std::pow(std::fabs(chip.power), 1.0f / 3.0f);
        size = size < 0.5f ? 0.5f : (size > 25.0f ? 25.0f : size);
        v = Rounded(size * 10.0f);
      } else {
        // Thrust is |power| / 2000, capped at 2.5 and sent in fiftieths, so 0..125. Power −1000
        // gives 0.5, which becomes 25 with the 0x80 flag set.
        float thrust = std::fabs(chip.power * 0.0005f);
        if (thrust > 2.5f) thrust = 2.5f;
        v = Rounded(thrust * 50.0f);
        if (chip.power < 0.0f) kind |= kKindFlag80;
      }
      break;
    default:
      // Types from kFrame upward send their ghost value instead of the option.
      if (type >= static_cast<int>(ChipType::kFrame)) v = chip.ghost;
      break;
  }
  value = LowByte(v);
}

std::size_t BuildVehicleState(const World& world, std::uint8_t* buffer) {
  StoreU16(buffer, static_cast<std::uint16_t>(NetMessageType::kVehicleState));
  std::size_t entries = 0;
  // Capping at kMaxChips keeps the loop inside chips even when chipCount is larger.
  const int count = world.chipCount < World::kMaxChips ? world.chipCount : World::kMaxChips;
  for (int i = 0; i < count; ++i) {
    const Chip* chip = world.chips[i];
    if (chip == nullptr) continue;
    const std::size_t needed = chip->parent == nullptr ? 2 : 1;
    // A chip without parent needs two entries, its absolute entry first. The loop stops at the
    // first chip that no longer fits, so a root is never sent without its absolute entry, and all
    // later chips are left out.
    if (entries + needed > kMaxStateEntries) break;
    if (chip->parent == nullptr) WriteAbsoluteEntry(*chip, buffer + 2 + kStateEntrySize * entries++);
    WriteChipEntry(*chip, world.frameTime, buffer + 2 + kStateEntrySize * entries++);
  }
  // For example, three chips with one root make 4 entries, so 2 + 64 = 66 bytes.
  return 2 + kStateEntrySize * entries;
}

std::size_t BuildChatMessage(std::string_view text, std::uint8_t* buffer, std::size_t capacity) {
  if (text.size() > kChatTextMax) text = text.substr(0, kChatTextMax);
  // The size is the 2-byte type, the text and one zero byte, so "hi" gives 5. A buffer too small
  // returns 0 and writes nothing.
  const std::size_t size = text.size() + 3;
  if (capacity < size) return 0;
  StoreU16(buffer, static_cast<std::uint16_t>(NetMessageType::kChatMessage));
  std::memcpy(buffer + 2, text.data(), text.size());
  buffer[2 + text.size()] = 0;
  return size;
}

void BuildPing(NetMessageType type, std::uint32_t t0, std::uint32_t t1, std::uint32_t t2,
               std::uint8_t (&buffer)[kPingMessageSize]) {
  std::memset(buffer, 0, sizeof buffer);
  StoreU16(buffer, static_cast<std::uint16_t>(type));
  StoreU32(buffer + 2, t0);
  // A request carries t0 only, a reply t0 and t1, a report all three. Bytes 14–17 stay zero for
  // every type.
  if (type != NetMessageType::kPingRequest) StoreU32(buffer + 6, t1);
  if (type == NetMessageType::kPingReport) StoreU32(buffer + 10, t2);
}
