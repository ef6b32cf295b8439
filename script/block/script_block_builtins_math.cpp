// The SCRIPT block's own maths built-ins.
#include "script/block/script_block_builtins_math.h"

#include <cmath>
#include <cstdint>

#include "base/float_to_int.h"
#include "model/model_chips.h"
#include "physics/chip.h"

namespace {
// 1, -1 or 0; a NaN gives -1, as it is neither above nor equal to 0.
double Sign(double x) { return x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0); }
// Truncation toward zero as a 32-bit integer: saturating, and 0 for NaN.
double Truncate32(double x) { return FloatToInt<std::int32_t>(x); }
}  // namespace

double ScriptPi() { return 3.141592653589793; }

double ScriptVel(double chip) {
  // The index is tested before it is truncated: -0.5 is no chip.
  if (!(chip >= 0.0 && chip < g_ModelTables.chipCount)) return 0.0;
  const Chip* c = g_ModelTables.chips[static_cast<std::size_t>(chip)];
  return c ? static_cast<double>(c->velocity.Length()) : 0.0;
}

double ScriptSgn(double x) { return Sign(x); }
double ScriptInt(double x) { return Truncate32(x); }
double ScriptFix(double x) { return Sign(x) * Truncate32(std::fabs(x)); }
double ScriptRound(double x) { return Sign(x) * Truncate32(std::fabs(x) + 0.5); }
double ScriptLen3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }
double ScriptLen2(double x, double y) { return std::sqrt(x * x + y * y); }
double ScriptAbs(double x) { return std::fabs(x); }
double ScriptSqrt(double x) { return std::sqrt(x); }
double ScriptSin(double x) { return std::sin(x); }
double ScriptCos(double x) { return std::cos(x); }
double ScriptTan(double x) { return std::tan(x); }
double ScriptAsin(double x) { return std::asin(x); }
double ScriptAcos(double x) { return std::acos(x); }
double ScriptAtan(double x) { return std::atan(x); }
double ScriptExp(double x) { return std::exp(x); }
double ScriptFloor(double x) { return std::floor(x); }
double ScriptCeil(double x) { return std::ceil(x); }
double ScriptLog(double x) { return std::log(x); }
double ScriptLog10(double x) { return std::log10(x); }
double ScriptMod(double x, double y) { return std::fmod(x, y); }
double ScriptAtan2(double y, double x) { return std::atan2(y, x); }
double ScriptPow(double x, double y) { return std::pow(x, y); }
