// Scenario built-ins on the model's chips: reset, parameters, children, hits, warps, turns and forces.
#include <string_view>

#include "base/matrix3.h"
#include "base/matrix4.h"
#include "model/chip_factory.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/scenario_builtins_functions.h"

namespace {
// The joint slot that holds the chip in its parent's tree; null for a root or a detached chip.
JointSlot* ParentJoint(Chip& chip) { return chip.parent ? chip.ownSlot : nullptr; }

// A null chip, such as a root's parent, reads as -1.
int IndexOf(const Chip* chip) { return chip ? chip->index : -1; }

// A chip parameter that _GET reads or _SET writes, by its upper-case key.
enum class Key { kNone, kDir, kEffect, kOption, kPower, kColor, kUser1, kUser2, kAngle, kSpring, kDamper,
                 // kNone stands for a missing text or an unknown key.
                 kBrake, kParent, kTop };

// The match is exact and case-sensitive; "DUMPER" is accepted as a second spelling of DAMPER.
Key KeyOf(std::optional<std::string_view> text) {
  if (!text) return Key::kNone;
  const struct {
    std::string_view name;
    Key key;
  } keys[] = {{"DIR", Key::kDir},       {"EFFECT", Key::kEffect}, {"OPTION", Key::kOption},
              {"POWER", Key::kPower},   {"COLOR", Key::kColor},   {"USER1", Key::kUser1},
              {"USER2", Key::kUser2},   {"ANGLE", Key::kAngle},   {"SPRING", Key::kSpring},
              {"DAMPER", Key::kDamper}, {"DUMPER", Key::kDamper}, {"BRAKE", Key::kBrake},
              {"PARENT", Key::kParent}, {"TOP", Key::kTop}};
  for (const auto& k : keys)
    if (k.name == *text) return k.key;
  return Key::kNone;
}

// The turn R = Rx(ax) × Ry(ay) × Rz(az) of arguments 1 to 3, in degrees.
Matrix3 TurnOf(const ScenarioCall& call) { return Matrix3::FromEulerDegrees(call.Float(1), call.Float(2), call.Float(3)); }
// Arguments 1 to 3 become x, y and z as floats, since argument 0 is the chip index; a missing
// argument gives 0.
Vector3 VectorOf(const ScenarioCall& call) { return {call.Float(1), call.Float(2), call.Float(3)}; }
}  // namespace

// This indexes the world's chip list, which is bounded by both its live count and its capacity;
// _RESET and _ADDCHIP index the model table instead.
Chip* ScenarioChip(int n) {
  if (n < 0 || n >= g_World.chipCount || n >= World::kMaxChips) return nullptr;
  return g_World.chips[n];
}

// Only the capacity bounds the slot, so an empty slot returns null.
Chip* ScenarioObject(int i) {
  if (i < 0 || i >= World::kMaxObjects) return nullptr;
  return g_World.objects[i];
}

void ScenarioReset(ScenarioCall& call) {
  const int n = call.Index(0);
  // A bad index returns with no result, so the script sees nothing.
  if (n < 0 || n >= g_ModelTables.chipCount || !g_ModelTables.chips[static_cast<std::size_t>(n)]) return;
  Chip& chip = *g_ModelTables.chips[static_cast<std::size_t>(n)];
  // The cost grows with the model's size: 10 chips cost 10 × kBuiltinStepsPerChip.
  call.work = g_ModelTables.chipCount * kBuiltinStepsPerChip;
  // The tree is set up again before its mass is recomputed, so the mass reflects the reset state.
  g_World.InitChipTree(&chip, chip.root);
  chip.root->UpdateTreeMass();
}

void ScenarioGet(ScenarioCall& call) {
  Chip* chip = ScenarioChip(call.Index(0));
  // An unknown chip gives no result, while an unknown key still returns 0.
  if (!chip) return;
  const JointSlot* joint = ParentJoint(*chip);
  double value = 0.0;
  switch (KeyOf(call.Text(1))) {
    case Key::kDir: value = chip->direction; break;
    case Key::kEffect: value = chip->effect; break;
    case Key::kOption: value = chip->option; break;
    case Key::kPower: value = chip->power; break;
    case Key::kColor: value = chip->color; break;
    case Key::kUser1: value = chip->user1; break;
    case Key::kUser2: value = chip->user2; break;
    // Joint values belong to the slot in the parent, so a root or detached chip reads 0 for them.
    case Key::kAngle: value = joint ? joint->angle : 0.0f; break;
    case Key::kSpring: value = joint ? joint->spring : 0.0f; break;
    case Key::kDamper: value = joint ? joint->damper : 0.0f; break;
    case Key::kBrake: value = joint ? joint->brake : 0.0f; break;
    case Key::kParent: value = IndexOf(chip->parent); break;
    case Key::kTop: value = IndexOf(chip->root); break;
    case Key::kNone: break;
  }
  // Every valid chip produces exactly one result.
  call.Return(value);
}

void ScenarioSet(ScenarioCall& call) {
  Chip* chip = ScenarioChip(call.Index(0));
  if (!chip) return;
  JointSlot* joint = ParentJoint(*chip);
  // The value passes through Float, so a value beyond the float range is stored as an infinity.
  const float v = call.Float(2);
  switch (KeyOf(call.Text(1))) {
    // DIR, PARENT and TOP are read-only here: they fall to the default case and change nothing.
    case Key::kEffect: chip->effect = v; break;
    case Key::kPower: chip->power = v; break;
    case Key::kColor: chip->color = v; break;
    case Key::kUser1: chip->user1 = v; break;
    case Key::kUser2: chip->user2 = v; break;
    case Key::kAngle: if (joint) joint->angle = v; break;
    case Key::kSpring: if (joint) joint->spring = v; break;
    case Key::kDamper: if (joint) joint->damper = v; break;
    case Key::kBrake: if (joint) joint->brake = v; break;
    case Key::kOption:
      SetChipOption(*chip, v);
      // A wheel's option changes its shape and mass: the model starts again from its defaults.
      if (chip->type == ChipType::kWheel || chip->type == ChipType::kRlw) {
        // The reset is keyed by the index of the chip's root and is skipped when that index is
        // outside the model table.
        const int root = IndexOf(chip->root);
        if (root >= 0 && root < g_ModelTables.chipCount) ResetVehicleToDefaults(g_World, g_ModelTables, root, 0.0f);
      }
      break;
    default: break;
  }
}

void ScenarioGetChild(ScenarioCall& call) {
  Chip* chip = ScenarioChip(call.Index(0));
  const int k = call.Index(1);
  // A slot outside 0 .. kMaxJoints-1 or an unknown chip returns -1.
  if (!chip || k < 0 || k >= Chip::kMaxJoints) {
    call.Return(-1);
    return;
  }
  // An empty joint slot has a null child, which reads as -1.
  call.Return(IndexOf(chip->joints[k].child));
}

// The hit counter of a chip or object by its kind name; 0 for any other name.
double HitCount(const Chip& chip, std::optional<std::string_view> kind) {
  if (!kind) return 0.0;
  // Kind names are matched exactly and case-sensitively; any other name counts 0.
  if (*kind == "LAND") return chip.hitLand;
  if (*kind == "OBJ") return chip.hitObject;
  if (*kind == "CHIP") return chip.hitChip;
  if (*kind == "BULLET") return chip.hitBullet;
  return 0.0;
}

void ScenarioGetHit(ScenarioCall& call) {
  // An unknown chip gives no result at all.
  if (Chip* chip = ScenarioChip(call.Index(0))) call.Return(HitCount(*chip, call.Text(1)));
}

void ScenarioEnervate(ScenarioCall& call) {
  // The stop acts on the root, so naming any chip in a tree stops the whole tree.
  if (Chip* chip = ScenarioChip(call.Index(0))) chip->root->StopTree();
}

void ScenarioWarp(ScenarioCall& call) {
  Chip* chip = ScenarioChip(call.Index(0));
  if (!chip) return;
  Chip& root = *chip->root;
  // The whole tree moves by the offset that brings the root to the target; a root at (1, 2, 3)
  // warped to (0, 5, 0) shifts every chip by (-1, 3, -3).
  root.TranslateTree(VectorOf(call) - root.position);
  // The moved positions are saved right after the shift, before the mass update.
  root.SavePositions();
  chip->UpdateTreeMass();
  g_World.frameCounter = -1;
}

void ScenarioRotate(ScenarioCall& call) {
  Chip* chip = ScenarioChip(call.Index(0));
  if (!chip) return;
  Chip& root = *chip->root;
  const Vector3 pivot = root.position;  // the turn moves the root's own position field
  root.TransformTree(TurnOf(call), pivot);
  root.SavePositions();
}

void ScenarioDirect(ScenarioCall& call) {
  Chip* chip = ScenarioChip(call.Index(0));
  if (!chip) return;
  Chip& root = *chip->root;
  const Vector3 pivot = root.position;
  // This uses the same turn and pivot as _ROTATE, but goes through TransformTreeBy instead of
  // TransformTree.
  root.TransformTreeBy(TurnOf(call), pivot);
  root.SavePositions();
}

void ScenarioForce(ScenarioCall& call) {
  // The force acts on the named chip at that chip's own position, not on the root.
  if (Chip* chip = ScenarioChip(call.Index(0))) chip->ApplyForce(VectorOf(call), chip->position);
}

void ScenarioTorque(ScenarioCall& call) {
  // The torque goes to the named chip alone, with arguments 1 to 3 as its vector.
  if (Chip* chip = ScenarioChip(call.Index(0))) chip->ApplyTorque(VectorOf(call));
}
