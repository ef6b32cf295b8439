// Scenario built-ins on the 100 rings: their place, state and colour, and the checks of a chip or an
// object inside a ring or through its disc.
#include "base/matrix3.h"
#include "model/rings.h"
#include "physics/chip.h"
#include "physics/geometry.h"
#include "script/builtins/scenario_builtins_functions.h"

namespace {
Ring* RingAt(int k) { return k >= 0 && k < kMaxRings ? &g_Rings[static_cast<std::size_t>(k)] : nullptr; }

Vector3 Centre(const Ring& ring) { return {ring.centre[0], ring.centre[1], ring.centre[2]}; }

// Strictly inside the ring's sphere: a chip exactly on the radius is outside.
double Inside(const Ring& ring, const Chip& chip) {
  return (chip.position - Centre(ring)).Length() < ring.radius ? 1.0 : 0.0;
}

// Whether the chip's move of the last world step, from its previous position to its position, crossed
// the ring's disc; a crossing exactly on the radius counts.
double Crossed(const Ring& ring, const Chip& chip) {
  // The ring's normal is its local z axis: the third row of its turn.
  const Matrix3 turn = Matrix3::FromEulerDegrees(ring.angles[0], ring.angles[1], ring.angles[2]);
  const Vector3 normal(turn.m31, turn.m32, turn.m33);
  const Vector3 p0 = chip.previousPosition;
  const Vector3 move = chip.position - p0;
  const float t = RayPlaneParameter(p0, normal, Centre(ring), move);
  if (!(t >= 0.0f && t <= 1.0f)) return 0.0;
  return (p0 + move * t - Centre(ring)).Length() <= ring.radius ? 1.0 : 0.0;
}

template <double (*Test)(const Ring&, const Chip&)>
void RingTest(ScenarioCall& call, Chip* chip) {
  const Ring* ring = RingAt(call.Index(0));
  call.Return(ring && chip ? Test(*ring, *chip) : 0.0);
}
}  // namespace

void ScenarioSetRing(ScenarioCall& call) {
  Ring* ring = RingAt(call.Index(0));
  if (!ring) return;
  ring->centre = {call.Float(1), call.Float(2), call.Float(3)};
  ring->angles = {call.Float(4), call.Float(5), call.Float(6)};
  ring->radius = call.Float(7);
}

void ScenarioGetRing(ScenarioCall& call) {
  const Ring* ring = RingAt(call.Index(0));
  if (!ring) return;
  for (float v : ring->centre) call.Return(v);
  for (float v : ring->angles) call.Return(v);
  call.Return(ring->radius);
}

void ScenarioSetRingState(ScenarioCall& call) {
  if (Ring* ring = RingAt(call.Index(0))) ring->state = call.Index(1);
}

void ScenarioGetRingState(ScenarioCall& call) {
  const Ring* ring = RingAt(call.Index(0));
  call.Return(ring ? ring->state : 0);
}

void ScenarioSetRingColor(ScenarioCall& call) {
  if (Ring* ring = RingAt(call.Index(0))) ring->colour = {call.Float(1), call.Float(2), call.Float(3)};
}

void ScenarioCheck(ScenarioCall& call) { RingTest<Inside>(call, ScenarioChip(call.Index(1))); }
void ScenarioCheckObj(ScenarioCall& call) { RingTest<Inside>(call, ScenarioObject(call.Index(1))); }
void ScenarioCheck2(ScenarioCall& call) { RingTest<Crossed>(call, ScenarioChip(call.Index(1))); }
void ScenarioCheck2Obj(ScenarioCall& call) { RingTest<Crossed>(call, ScenarioObject(call.Index(1))); }
