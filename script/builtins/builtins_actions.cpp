// The shared built-ins that change something: releasing and splitting chips off their trees, and the
// line pen (move, draw, colour). Lines draw at once into the frame being drawn, up to the frame's bound
// (script_frame_output.h); the pen moves whether its line is drawn or dropped.
#include "model/model_chips.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "physics/world.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/shared_builtins.h"
#include "script/seam/script_frame_output.h"

namespace {

// Views 5 and 6 follow a part the script releases.
constexpr std::int32_t kFollowReleasedViewA = 5;
constexpr std::int32_t kFollowReleasedViewB = 6;

// Breaks chip n off its parent with its subtree and gives it `state`; 1 when it had a parent. The index
// is truncated first in every engine.
double Release(const BuiltinContext& c, BuiltinArgs a, ChipState state) {
  const std::int32_t n = ScriptIndex(a[0], g_ModelTables.chipCount, IndexRule::kTruncate);
  if (n < 0) return 0;
  Chip* chip = g_ModelTables.chips[n];
  if (chip == nullptr || chip->parent == nullptr) return 0;
  g_World.Detach(chip);
  chip->state = state;
  const std::int32_t view = c.services.ViewMode();
  if (view == kFollowReleasedViewA || view == kFollowReleasedViewB) c.services.SetViewTarget(n);
  return 1;
}

double Bye(const BuiltinContext& c, BuiltinArgs a) { return Release(c, a, ChipState::kReleased); }
double Split(const BuiltinContext& c, BuiltinArgs a) { return Release(c, a, ChipState::kInTree); }

// The Lua engines bring a camera that a script moved up to date before their first line of the frame.
// The update (with its sky) runs on the frame's thread and is charged by what it costs there.
void CatchUpCamera(const BuiltinContext& c) {
  if (!c.dialect.linesUpdateCamera || !c.services.CameraDirty()) return;
  c.services.UpdateCamera();
  c.services.SetCameraDirty(false);
  if (c.work != nullptr) *c.work += kBuiltinStepsPerCameraUpdate;
}

std::uint32_t PenColor(const LinePen& pen) { return static_cast<std::uint32_t>(pen.color); }

double Move3D(const BuiltinContext& c, BuiltinArgs a) {
  c.pen.position3D = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
  return 0;
}

double Line3D(const BuiltinContext& c, BuiltinArgs a) {
  CatchUpCamera(c);
  const Vector3 to{static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])};
  if (TakeScriptLine()) c.services.DrawLine3D(c.pen.position3D, to, PenColor(c.pen));
  c.pen.position3D = to;
  return 0;
}

double Move2D(const BuiltinContext& c, BuiltinArgs a) {
  c.pen.x2D = static_cast<float>(a[0]);
  c.pen.y2D = static_cast<float>(a[1]);
  return 0;
}

double Line2D(const BuiltinContext& c, BuiltinArgs a) {
  CatchUpCamera(c);
  const float x = static_cast<float>(a[0]);
  const float y = static_cast<float>(a[1]);
  if (TakeScriptLine()) c.services.DrawLine2D(c.pen.x2D, c.pen.y2D, x, y, PenColor(c.pen));
  c.pen.x2D = x;
  c.pen.y2D = y;
  return 0;
}

double SetColor(const BuiltinContext& c, BuiltinArgs a) {
  c.pen.color = FloatToInt<std::int32_t>(a[0]);
  return c.pen.color;
}

constexpr SharedBuiltin kTable[] = {
    {"_BYE", Bye, 1},
    {"_SPLIT", Split, 1},
    {"_MOVE3D", Move3D, 3},
    {"_LINE3D", Line3D, 3, kBuiltinStepsPerLine},
    {"_MOVE2D", Move2D, 2},
    {"_LINE2D", Line2D, 2, kBuiltinStepsPerLine},
    {"_SETCOLOR", SetColor, 1},
};

}  // namespace

std::span<const SharedBuiltin> ActionBuiltins() { return kTable; }
