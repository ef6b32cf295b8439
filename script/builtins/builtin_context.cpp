#include "script/builtins/builtin_context.h"

#include "base/float_to_int.h"

std::int32_t ScriptIndex(double value, std::int32_t count, IndexRule rule) {
  // NaN fails both tests: the comparisons below are false for it, and the conversion helper would
  // otherwise make it index 0.
  if (value != value) return -1;
  if (rule == IndexRule::kRangeFirst && !(value >= 0.0 && value < static_cast<double>(count))) return -1;
  const std::int32_t index = FloatToInt<std::int32_t>(value);
  return index >= 0 && index < count ? index : -1;
}
