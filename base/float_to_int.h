// The one conversion from floating point to integer. A plain cast of NaN or of a value outside the
// target's range is undefined behaviour in C++; this one truncates toward zero like a cast, saturates
// at the target's limits and gives 0 for NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

template <typename Int = int, typename Float>
constexpr Int FloatToInt(Float value) {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
  if (value != value) return 0;  // NaN
  // The limits as the float type sees them: max() of a 32- or 64-bit integer rounds up to the next
  // power of two, which is already out of range, hence ">=".
  constexpr Float kLow = static_cast<Float>(std::numeric_limits<Int>::min());
  constexpr Float kHigh = static_cast<Float>(std::numeric_limits<Int>::max());
  if (value <= kLow) return std::numeric_limits<Int>::min();
  if (value >= kHigh) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}
