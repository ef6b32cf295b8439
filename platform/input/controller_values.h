// Turning a game controller's raw readings into the values of input events: axes onto -1000..1000
// with a 5 % dead zone, and the hat's directions into hundredths of a degree.
#pragma once

#include <cstdint>

constexpr int32_t kAxisRange = 1000;
constexpr int32_t kDeadZone = 500;  // in ten-thousandths of the range either side of the centre

// A raw axis reading (-32768..32767) of an axis whose resting reading is `rest`. Inside the dead zone
// it is 0; beyond it the rest of the travel is spread over 1..1000, so the value does not jump at the
// dead zone's edge. An axis that rests at its low end (an analog trigger) counts its travel from
// there, 0 to 1000, rather than reading full deflection while untouched.
int32_t AxisValueFromRaw(int16_t raw, int16_t rest = 0);
constexpr int16_t kTriggerRest = -16384;  // a resting reading at or below this marks a trigger
// A hat's direction bits (up 1, right 2, down 4, left 8): 0 forward, 9000 right, 18000 back,
// 27000 left and the diagonals between; centred (or an impossible combination) is kHatCentred.
uint32_t HatValueFromBits(uint8_t bits);
