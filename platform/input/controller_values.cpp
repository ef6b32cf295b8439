/*
 * Turns raw controller readings into event values: axis readings are scaled past a dead zone onto
 * ±kAxisRange, and hat bit combinations become angles.
 */
#include "platform/input/controller_values.h"

#include "platform/input/input_event_queue.h"

int32_t AxisValueFromRaw(int16_t raw, int16_t rest) {
  if (rest <= kTriggerRest) raw = static_cast<int16_t>((static_cast<int32_t>(raw) + 32768) / 2);
  const int32_t full = raw < 0 ? 32768 : 32767;
  const int32_t magnitude = raw < 0 ? -static_cast<int32_t>(raw) : raw;
  const int32_t dead = full * kDeadZone / 10000;
  if (magnitude <= dead) return 0;
  const int32_t span = full - dead;
  // Adding span / 2 rounds to the nearest step. For example, raw 16384 gives full 32767, dead 1638
  // and span 31129, so (14746·1000 + 15564) / 31129 = 474.
  const int32_t value = ((magnitude - dead) * kAxisRange + span / 2) / span;
  return raw < 0 ? -value : value;
}

uint32_t HatValueFromBits(uint8_t bits) {
  constexpr uint8_t kUp = 1, kRight = 2, kDown = 4, kLeft = 8;
  switch (bits) {
    case kUp: return 0;
    case kUp | kRight: return 4500;
    case kRight: return 9000;
    case kDown | kRight: return 13500;
    case kDown: return 18000;
    case kDown | kLeft: return 22500;
    case kLeft: return 27000;
    case kUp | kLeft: return 31500;
    default: return kHatCentred;
  }
}
