// Scenario built-ins on the loose objects (balls): adding, fixing, colour, hits, warps, turns, forces.
#include "base/matrix3.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/scenario_builtins_functions.h"

namespace {
// Arguments 1 to 3 read as Euler angles in degrees; argument 0 is the object index in every caller
// here.
Matrix3 TurnOf(const ScenarioCall& call) { return Matrix3::FromEulerDegrees(call.Float(1), call.Float(2), call.Float(3)); }
// Same argument positions as TurnOf, read as a plain vector.
Vector3 VectorOf(const ScenarioCall& call) { return {call.Float(1), call.Float(2), call.Float(3)}; }

// A colour part from 0 to 1 as a byte value: trunc(255 × part), not clamped.
double ColourPart(double part) { return FloatToInt<int>(255.0 * part); }
}  // namespace

// Argument 0 is the radius, so all three extents get twice it. The work is charged even when no
// object can be added, and the script then gets -1.
void ScenarioAddBall(ScenarioCall& call) {
  call.work = kBuiltinStepsPerChip;
  const float diameter = 2.0f * call.Float(0);
  Chip* ball = g_World.AddObject(CollisionShape::kSphere, false, diameter, diameter, diameter, call.Float(4),
                                 0.0f, 0.0f, 0.0f);
  if (!ball) {
    call.Return(-1);
    return;
  }
  // The position is set before the matrices and mass are updated, so both are computed from the
  // new place.
  ball->position = Vector3(call.Float(1), call.Float(2), call.Float(3));
  ball->UpdateMatrices();
  ball->UpdateTreeMass();
  call.Return(ball->index);
}

void ScenarioSetObjFix(ScenarioCall& call) {
  if (Chip* object = ScenarioObject(call.Index(0))) object->fixed = call.Number(1) != 0.0 ? 1 : 0;
}

void ScenarioSetObjColor(ScenarioCall& call) {
  Chip* object = ScenarioObject(call.Index(0));
  if (!object) return;
  // Each part becomes a byte and the three are packed into one number; for example 1, 0.5 and 0
  // give 255, 127 and 0, so 65536 × 255 + 256 × 127 = 16744192. Parts above 1 are not clamped and
  // spill into the next byte up.
  const double colour = 65536.0 * ColourPart(call.Number(1)) + 256.0 * ColourPart(call.Number(2)) +
                        ColourPart(call.Number(3));
  object->color = static_cast<float>(colour);
}

void ScenarioGetHitObj(ScenarioCall& call) {
  const int i = call.Index(0);
  // An index out of range returns no value at all, while an empty slot in range returns 0.
  if (i < 0 || i >= World::kMaxObjects) return;
  const Chip* object = ScenarioObject(i);
  call.Return(object ? HitCount(*object, call.Text(1)) : 0.0);
}

void ScenarioEnervateObj(ScenarioCall& call) {
  if (Chip* object = ScenarioObject(call.Index(0))) object->StopTree();
}

void ScenarioWarpObj(ScenarioCall& call) {
  Chip* object = ScenarioObject(call.Index(0));
  if (!object) return;
  // The whole tree moves by the difference between the target and the object's position, so
  // attached chips keep their offsets.
  object->TranslateTree(VectorOf(call) - object->position);
  object->SavePositions();
  object->UpdateTreeMass();
  g_World.frameCounter = -1;
}

void ScenarioRotateObj(ScenarioCall& call) {
  Chip* object = ScenarioObject(call.Index(0));
  if (!object) return;
  // The pivot is copied first, so the turn is about the position from before the call.
  const Vector3 pivot = object->position;
  object->TransformTree(TurnOf(call), pivot);
  object->SavePositions();
}

void ScenarioDirectObj(ScenarioCall& call) {
  Chip* object = ScenarioObject(call.Index(0));
  if (!object) return;
  const Vector3 pivot = object->position;
  object->TransformTreeBy(TurnOf(call), pivot);
  object->SavePositions();
}

void ScenarioForceObj(ScenarioCall& call) {
  // The force acts at the object's own position.
  if (Chip* object = ScenarioObject(call.Index(0))) object->ApplyForce(VectorOf(call), object->position);
}

void ScenarioTorqueObj(ScenarioCall& call) {
  if (Chip* object = ScenarioObject(call.Index(0))) object->ApplyTorque(VectorOf(call));
}
