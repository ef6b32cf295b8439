// What a shared built-in runs with: the application, the calling engine's pen and remembered mouse position,
// and the engine's dialect. Each built-in is written once over doubles; where the engines differ (how an
// index is tested, whose mouse and key view they read, the order of two arguments) the dialect says
// which way, so each engine's adapter stays thin.
#pragma once

#include <cstdint>
#include <span>

#include "script/builtins/line_pen.h"
#include "script/seam/script_services.h"

// How an index argument is made and tested.
enum class IndexRule : std::uint8_t {
  kTruncate,    // Lua: truncated toward zero to 32 bits, then tested (-0.5 reads index 0)
  kRangeFirst,  // SCRIPT: 0 <= value < count tested on the double, then truncated (-0.5 is out)
};
// The SCRIPT block keeps the Lua rule for the chip index of _GX to _GZ, _XX to _ZZ, _QX to _QW, _H,
// _BYE and _SPLIT; those built-ins truncate first in every dialect.

// Whose view of the mouse a host has.
enum class MouseRule : std::uint8_t {
  kModelHost,     // live unless Ctrl is held; then the remembered position and no buttons
  kScenarioHost,  // live while Ctrl is held or the world is paused; else remembered and no buttons
  kLive,          // always the live sample, nothing remembered
};

// Which state of the 17 model keys the key built-ins read.
enum class KeyView : std::uint8_t {
  kModel,   // down / pressed / released: a key locked by the scenario reports a press every held frame
  kSystem,  // systemDown / systemPressed / systemReleased: the live key whatever the lock
};

struct BuiltinDialect {
  IndexRule index;
  MouseRule mouse;
  KeyView keys;
  bool ccdColumnFirst;           // _CCD (a, b): a the column (SCRIPT) or the row (Lua)
  bool relativeOfSecond;         // _RX (a, b): b relative to a (SCRIPT) or a relative to b (Lua)
  bool topIsRootIndex;           // _TOP: the index of the tree's top chip (SCRIPT) or EFFECT (Lua)
  bool setTicksReturnsArgument;  // _SETTICKS: the argument (SCRIPT) or the new tick count (Lua)
  bool zoomReturnsArgument;      // _ZOOM in range: the argument (SCRIPT) or the stored float (Lua)
  bool linesUpdateCamera;        // _LINE3D/_LINE2D first run a pending camera update (Lua)
  bool objectsByCount;           // objects 0 .. object count - 1 (SCRIPT) or any filled slot of 20 (Lua)
};

inline constexpr BuiltinDialect kModelLuaDialect{IndexRule::kTruncate, MouseRule::kModelHost, KeyView::kModel,
                                                 false, false, false, false, false, true, false};
inline constexpr BuiltinDialect kScenarioLuaDialect{IndexRule::kTruncate, MouseRule::kScenarioHost,
                                                    KeyView::kSystem, false, false, false, false, false,
                                                    true, false};
inline constexpr BuiltinDialect kScriptBlockDialect{IndexRule::kRangeFirst, MouseRule::kLive, KeyView::kModel,
                                                    true, true, true, true, true, false, true};

// The cursor position a host last handed out (both 0 at start).
struct ScriptMouseMemory {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct BuiltinContext {
  ScriptServices& services;
  LinePen& pen;
  const BuiltinDialect& dialect;
  ScriptMouseMemory* lastMouse = nullptr;  // the host's remembered position; none for kLive
  // Steps the call's work costs the engine's budget beyond its entry's (builtin_work.h), added by the
  // built-in; none for an engine that charges no more.
  std::int64_t* work = nullptr;
};

// The arguments of one call, in order. A missing argument reads as 0; the adapter has already turned
// every argument of the wrong type into 0.
class BuiltinArgs {
 public:
  BuiltinArgs() = default;
  BuiltinArgs(std::span<const double> values) : values_(values) {}
  double operator[](std::size_t i) const { return i < values_.size() ? values_[i] : 0.0; }
  std::size_t size() const { return values_.size(); }

 private:
  std::span<const double> values_;
};

// Index of `value` in 0 .. count - 1 under the rule, or -1 when it is outside (NaN always is).
std::int32_t ScriptIndex(double value, std::int32_t count, IndexRule rule);
