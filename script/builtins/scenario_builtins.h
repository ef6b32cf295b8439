// The scenario script's own built-ins: resets, chip values, warps and forces, run-time chips, balls,
// rings and their checks, wind, regulation, keys, pause, the view, and model and land files. Each is
// written once over a call record of numbers and texts, so that a script host registers them through a
// thin adapter: it fills the arguments, calls the function and hands back the results.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "base/float_to_int.h"

class ScriptServices;

// One argument as the host read it: its number (0 when it is none) and, when it is a string (or a
// number a string can be made of), its text.
struct ScenarioArg {
  double number = 0.0;
  const char* text = nullptr;  // null: no text; need not end in NUL
  std::size_t length = 0;
};

// The arguments of one call and the results it gives. A built-in with no result leaves resultCount 0
// (the script sees nothing); a reading built-in out of range returns what its row says.
struct ScenarioCall {
  static constexpr int kMaxResults = 7;  // _GETRING

  std::span<const ScenarioArg> args;
  ScriptServices* services = nullptr;  // the application, for the view, land, menu and model files
  std::array<double, kMaxResults> results{};
  int resultCount = 0;
  std::int64_t work = 0;  // steps the call's work costs the script's budget (builtin_work.h)
  // Steps the calling script may still spend: a built-in whose work it cannot pay for refuses that work
  // before doing it (the script host sets it; a call made outside a script has no bound).
  std::int64_t stepsLeft = std::numeric_limits<std::int64_t>::max();

  // Argument i as a number; 0 when missing.
  double Number(std::size_t i) const { return i < args.size() ? args[i].number : 0.0; }
  // Argument i truncated toward zero as an index; NaN and far values become 0 and the int limits.
  int Index(std::size_t i) const { return FloatToInt<int>(Number(i)); }
  // Argument i as a 32-bit float; values beyond the float range become infinities.
  float Float(std::size_t i) const {
    const double v = Number(i);
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
  }
  // Argument i as a text; none when missing or no string.
  std::optional<std::string_view> Text(std::size_t i) const {
    if (i >= args.size() || !args[i].text) return std::nullopt;
    return std::string_view(args[i].text, args[i].length);
  }
  void Return(double value) {
    if (resultCount < kMaxResults) results[static_cast<std::size_t>(resultCount++)] = value;
  }
};

using ScenarioFunction = void (*)(ScenarioCall& call);

struct ScenarioBuiltin {
  const char* name;
  ScenarioFunction function;
};

// The 53 scenario built-ins in the order a host registers them.
std::span<const ScenarioBuiltin> ScenarioBuiltins();

// The index of a built-in of exactly this name, or -1.
int FindScenarioBuiltin(std::string_view name);
