// The shared built-ins of input, time, screen and camera zoom: the mouse, the 17 model keys, the
// controller axes and hat, the tick counter, the step, the frame's published values, the on-board
// camera picture and the random number.
#include <array>

#include "model/model_chips.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "base/random.h"
#include "physics/world.h"
#include "script/builtins/shared_builtins.h"

namespace {

// Multiplying by 180/pi turns radians into degrees, so ToDeg(pi/2) gives 90; the next constant is
// the inverse.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kCcdChannelScale = 0.03125;  // a 5-bit channel as 0 .. 31/32
// Zoom accepts a value only inside 1 .. 100 inclusive; anything else leaves the zoom as it is.
constexpr float kMinZoom = 1.0f;
constexpr float kMaxZoom = 100.0f;

// Whether the calling host sees the live mouse this frame.
bool MouseIsLive(const BuiltinContext& c) {
  const ScriptInput& input = c.services.Input();
  // The model host sees the mouse only while Ctrl is up, and the scenario host only while Ctrl is
  // held or the world is paused, so Ctrl hands the mouse from one host to the other.
  switch (c.dialect.mouse) {
    case MouseRule::kModelHost: return input.ctrlHeld == 0;
    case MouseRule::kScenarioHost: return input.ctrlHeld != 0 || g_World.paused != 0;
    case MouseRule::kLive: return true;
  }
  // An enum value outside the three cases counts as live.
  return true;
}

// The live position is handed out and remembered; a host without a memory always gets it live.
ScriptMouseMemory MousePosition(const BuiltinContext& c) {
  const ScriptInput& input = c.services.Input();
  const ScriptMouseMemory live{input.mouseX, input.mouseY};
  // Without a memory, or under the live rule, the position is returned as read and nothing is
  // stored.
  if (c.lastMouse == nullptr || c.dialect.mouse == MouseRule::kLive) return live;
  // The memory is written only while the mouse is live, so a host that loses it keeps reading the
  // last position it saw; for example, the model host reads a frozen position while Ctrl is held.
  if (MouseIsLive(c)) *c.lastMouse = live;
  return *c.lastMouse;
}

// Buttons have no memory: a host that does not see the mouse reads every button as 0.
double MouseButton(const BuiltinContext& c, std::int32_t live) { return MouseIsLive(c) ? live : 0; }

double Mx(const BuiltinContext& c, BuiltinArgs) { return MousePosition(c).x; }
double My(const BuiltinContext& c, BuiltinArgs) { return MousePosition(c).y; }
double Ml(const BuiltinContext& c, BuiltinArgs) { return MouseButton(c, c.services.Input().mouseLeft); }
double Mr(const BuiltinContext& c, BuiltinArgs) { return MouseButton(c, c.services.Input().mouseRight); }
double Mm(const BuiltinContext& c, BuiltinArgs) { return MouseButton(c, c.services.Input().mouseMiddle); }

enum class KeyState { kHeld, kDown, kUp };

double KeyRead(const BuiltinContext& c, BuiltinArgs a, KeyState state) {
  // ScriptIndex turns the argument into a slot below kMaxKeys under the dialect's index rule and
  // gives a negative value when it is out of range, which reads as 0.
  const std::int32_t k = ScriptIndex(a[0], kMaxKeys, c.dialect.index);
  if (k < 0) return 0;
  const KeyBinding& key = g_ModelTables.keys[k];
  // The model view reads the model's key flags, and any other view reads the system flags of the
  // same binding.
  const bool model = c.dialect.keys == KeyView::kModel;
  switch (state) {
    case KeyState::kHeld: return (model ? key.down : key.systemDown) != 0 ? 1 : 0;
    case KeyState::kDown: return (model ? key.pressed : key.systemPressed) != 0 ? 1 : 0;
    case KeyState::kUp: return (model ? key.released : key.systemReleased) != 0 ? 1 : 0;
  }
  return 0;
}

double Key(const BuiltinContext& c, BuiltinArgs a) { return KeyRead(c, a, KeyState::kHeld); }
double KeyDown(const BuiltinContext& c, BuiltinArgs a) { return KeyRead(c, a, KeyState::kDown); }
double KeyUp(const BuiltinContext& c, BuiltinArgs a) { return KeyRead(c, a, KeyState::kUp); }

double Analog(const BuiltinContext& c, BuiltinArgs a) {
  // An axis index out of range reads 0 instead of indexing analogAxes.
  const std::int32_t i = ScriptIndex(a[0], kAnalogAxisCount, c.dialect.index);
  return i < 0 ? 0 : c.services.Input().analogAxes[i];
}

double Hat(const BuiltinContext& c, BuiltinArgs a) {
  // The bound is 1, so exactly one index value is accepted and returns the single hat value; any
  // other value gives 0.
  return ScriptIndex(a[0], 1, c.dialect.index) < 0 ? 0 : c.services.Input().hatSwitch;
}

double Ticks(const BuiltinContext&, BuiltinArgs) { return g_ModelTables.ticks; }

double SetTicks(const BuiltinContext& c, BuiltinArgs a) {
  // The stored counter is an integer, so an argument of 12.7 is stored as 12.
  g_ModelTables.ticks = FloatToInt<std::int32_t>(a[0]);
  // Depending on the dialect, the call returns the argument as given (12.7) or the value actually
  // stored (12).
  return c.dialect.setTicksReturnsArgument ? a[0] : g_ModelTables.ticks;
}

// The frame time divided by the sub-steps: the step of forces and integration between frames.
double Dt(const BuiltinContext&, BuiltinArgs) {
  // Zero or negative sub-steps give 0 instead of a division; for example, frameTime 0.04 and 4
  // sub-steps give 0.01.
  if (g_World.substeps <= 0) return 0;
  return g_World.frameTime / static_cast<float>(g_World.substeps);
}

double Fps(const BuiltinContext& c, BuiltinArgs) { return c.services.Frame().frameRate; }
double Width(const BuiltinContext& c, BuiltinArgs) { return c.services.Frame().screenWidth; }
double Height(const BuiltinContext& c, BuiltinArgs) { return c.services.Frame().screenHeight; }
double Face(const BuiltinContext& c, BuiltinArgs) { return c.services.Frame().landTriangleCount; }
double Chips(const BuiltinContext&, BuiltinArgs) { return g_ModelTables.chipCount; }

double Weight(const BuiltinContext&, BuiltinArgs) {
  // An empty model or a missing chip 0 weighs 0; otherwise the result is the mass of the tree that
  // chip 0 heads.
  if (g_ModelTables.chipCount <= 0 || g_ModelTables.chips[0] == nullptr) return 0;
  return g_ModelTables.chips[0]->treeMass;
}

double Zoom(const BuiltinContext& c, BuiltinArgs a) {
  const double z = a[0];
  // A NaN argument fails both comparisons, so it never reaches SetZoom.
  if (z >= kMinZoom && z <= kMaxZoom) {
    c.services.SetZoom(static_cast<float>(z));
    // Otherwise the zoom is read back from the services, so Zoom(150) simply returns the current
    // zoom.
    if (c.dialect.zoomReturnsArgument) return z;
  }
  return c.services.Zoom();
}

// One draw from the program's generator, scaled to 0 .. 1 inclusive. Arguments are ignored.
double Rnd(const BuiltinContext&, BuiltinArgs) { return Rand() * (1.0 / kRandMax); }

double ToDeg(const BuiltinContext&, BuiltinArgs a) { return a[0] * kRadiansToDegrees; }
double ToRad(const BuiltinContext&, BuiltinArgs a) { return a[0] * kDegreesToRadians; }

// The picture element at (a, b) in the engine's argument order, or -1 when outside 0 .. 63.
std::int32_t CcdPixel(const BuiltinContext& c, BuiltinArgs a) {
  // Both coordinates must be in range: either one out of range gives -1 before any pixel is read.
  const std::int32_t first = ScriptIndex(a[0], kCcdSize, c.dialect.index);
  const std::int32_t second = ScriptIndex(a[1], kCcdSize, c.dialect.index);
  if (first < 0 || second < 0) return -1;
  // The pixel array is stored column by column, at column * kCcdSize + row; ccdColumnFirst decides
  // which argument is the column, so column 2, row 5 reads element 2 * kCcdSize + 5.
  const std::int32_t column = c.dialect.ccdColumnFirst ? first : second;
  const std::int32_t row = c.dialect.ccdColumnFirst ? second : first;
  return c.services.Ccd()[column * kCcdSize + row];
}

double Ccd(const BuiltinContext& c, BuiltinArgs a) {
  const std::int32_t v = CcdPixel(c, a);
  // An out-of-range pixel reads 0, not -1.
  return v < 0 ? 0 : v;
}

double Red(const BuiltinContext& c, BuiltinArgs a) {
  const std::int32_t v = CcdPixel(c, a);
  // Red is taken from bits 10 and up, green from bits 5 to 9 and blue from bits 0 to 4; for
  // example, v = 31 << 10 gives red 31/32 = 0.96875 and green and blue 0.
  return v < 0 ? 0 : (v >> 10) * kCcdChannelScale;
}

double Green(const BuiltinContext& c, BuiltinArgs a) {
  const std::int32_t v = CcdPixel(c, a);
  return v < 0 ? 0 : ((v >> 5) & 31) * kCcdChannelScale;
}

double Blue(const BuiltinContext& c, BuiltinArgs a) {
  const std::int32_t v = CcdPixel(c, a);
  return v < 0 ? 0 : (v & 31) * kCcdChannelScale;
}

// Each row holds a script name, its function and a count that matches how many arguments the
// function reads: none for _MX, one for _KEY and two for _CCD.
constexpr SharedBuiltin kTable[] = {
    {"_MX", Mx, 0},        {"_MY", My, 0},         {"_ML", Ml, 0},       {"_MR", Mr, 0},
    {"_MM", Mm, 0},        {"_KEY", Key, 1},       {"_KEYDOWN", KeyDown, 1}, {"_KEYUP", KeyUp, 1},
    {"_ANALOG", Analog, 1}, {"_HAT", Hat, 1},      {"_TICKS", Ticks, 0}, {"_SETTICKS", SetTicks, 1},
    {"_DT", Dt, 0},        {"_FPS", Fps, 0},       {"_WIDTH", Width, 0}, {"_HEIGHT", Height, 0},
    {"_FACE", Face, 0},    {"_CHIPS", Chips, 0},   {"_WEIGHT", Weight, 0}, {"_ZOOM", Zoom, 1},
    {"_RND", Rnd, 0},      {"_TODEG", ToDeg, 1},   {"_TORAD", ToRad, 1}, {"_CCD", Ccd, 2},
    {"_RED", Red, 2},      {"_GREEN", Green, 2},   {"_BLUE", Blue, 2},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the life of the program.
std::span<const SharedBuiltin> InputBuiltins() { return kTable; }
