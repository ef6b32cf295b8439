// The shared built-ins that read one chip of the model (argument n, its index in g_ModelTables.chips), the relative
// angles of two chips and the world inertia tensor. An index outside 0 .. g_ModelTables.chipCount - 1 gives 0, or
// the value the row of the table below states.
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "script/builtins/chip_angles.h"
#include "script/builtins/shared_builtins.h"

namespace {

constexpr double kNoJoint = -1.0;  // _ANGLE .. _BRAKE, _PARENT, SCRIPT's _TOP without one

const Chip* ChipArg(double value, IndexRule rule) {
  const std::int32_t n = ScriptIndex(value, g_ModelTables.chipCount, rule);
  return n < 0 ? nullptr : g_ModelTables.chips[n];
}

const Chip* ChipArg(const BuiltinContext& c, double value) { return ChipArg(value, c.dialect.index); }

// How a reading takes its chip index: by the engine's rule, or truncated first in every engine (the
// SCRIPT block tests most chip indices before truncating, but not those of the tree's centre, the
// rotation matrix, the quaternion and the land height).
enum class ChipIndex { kEngineRule, kTruncated };

// A reading of one chip; `Read` runs only for a chip in range.
template <auto Read, ChipIndex kIndex = ChipIndex::kEngineRule>
double ChipValue(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* chip = kIndex == ChipIndex::kTruncated ? ChipArg(a[0], IndexRule::kTruncate) : ChipArg(c, a[0]);
  return chip == nullptr ? 0.0 : static_cast<double>(Read(*chip));
}

// The root of the chip's tree, where the tree's mass data is kept.
const Chip& Root(const Chip& chip) { return chip.root != nullptr ? *chip.root : chip; }

// A world vector in the chip's own axes.
Vector3 Local(const Chip& chip, const Vector3& v) { return v.TransformCoord(chip.inverseRotation); }

// The joint that holds the chip to its parent, or null for a core or a detached chip.
const JointSlot* OwnJoint(const Chip& chip) { return chip.parent != nullptr ? chip.ownSlot : nullptr; }

// A value of the chip's own joint; -1 when it has none.
template <auto Read>
double JointValue(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* chip = ChipArg(c, a[0]);
  if (chip == nullptr) return 0.0;
  const JointSlot* joint = OwnJoint(*chip);
  return joint == nullptr ? kNoJoint : static_cast<double>(Read(*joint));
}

// _H: the land height below the chip when it is negative (or there is none), else the chip's height
// above it.
double HeightAboveLand(const Chip& chip) {
  const float h = g_World.landMesh != nullptr
                      ? g_World.landMesh->HeightBelow(chip.position.x, chip.position.y, chip.position.z)
                      : kNoLandHeight;
  return h < 0.0f ? h : chip.position.y - h;
}

enum class Axis { kX, kY, kZ };

double Pick(const EulerAngles& e, Axis axis) {
  return axis == Axis::kX ? e.x : axis == Axis::kY ? e.y : e.z;
}

double Relative(const BuiltinContext& c, BuiltinArgs args, Axis axis) {
  const Chip* a = ChipArg(c, args[0]);
  const Chip* b = ChipArg(c, args[1]);
  if (a == nullptr || b == nullptr) return 0.0;
  // The Lua engines give a relative to b; the SCRIPT block b relative to a.
  const EulerAngles e = c.dialect.relativeOfSecond ? RelativeAngles(b->rotation, a->rotation)
                                                   : RelativeAngles(a->rotation, b->rotation);
  return Pick(e, axis);
}

double MatrixElement(const Matrix3& m, std::int32_t i, std::int32_t j) {
  const float rows[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
  return rows[i][j];
}

double Inertia(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* chip = ChipArg(c, a[0]);
  const std::int32_t i = ScriptIndex(a[1], 3, c.dialect.index);
  const std::int32_t j = ScriptIndex(a[2], 3, c.dialect.index);
  if (chip == nullptr || i < 0 || j < 0) return 0.0;
  return MatrixElement(chip->inertiaWorld, i, j);
}

double Top(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* chip = ChipArg(c, a[0]);
  if (chip == nullptr) return 0.0;
  if (!c.dialect.topIsRootIndex) return chip->effect;
  return chip->root != nullptr ? chip->root->index : kNoJoint;
}

constexpr SharedBuiltin kTable[] = {
    {"_X", ChipValue<[](const Chip& k) { return k.position.x; }>, 1},
    {"_Y", ChipValue<[](const Chip& k) { return k.position.y; }>, 1},
    {"_Z", ChipValue<[](const Chip& k) { return k.position.z; }>, 1},
    {"_H", ChipValue<[](const Chip& k) { return HeightAboveLand(k); }, ChipIndex::kTruncated>, 1},
    {"_GX", ChipValue<[](const Chip& k) { return Root(k).centreOfMass.x; }, ChipIndex::kTruncated>, 1},
    {"_GY", ChipValue<[](const Chip& k) { return Root(k).centreOfMass.y; }, ChipIndex::kTruncated>, 1},
    {"_GZ", ChipValue<[](const Chip& k) { return Root(k).centreOfMass.z; }, ChipIndex::kTruncated>, 1},
    {"_XX", ChipValue<[](const Chip& k) { return k.rotation.m11; }, ChipIndex::kTruncated>, 1},
    {"_XY", ChipValue<[](const Chip& k) { return k.rotation.m12; }, ChipIndex::kTruncated>, 1},
    {"_XZ", ChipValue<[](const Chip& k) { return k.rotation.m13; }, ChipIndex::kTruncated>, 1},
    {"_YX", ChipValue<[](const Chip& k) { return k.rotation.m21; }, ChipIndex::kTruncated>, 1},
    {"_YY", ChipValue<[](const Chip& k) { return k.rotation.m22; }, ChipIndex::kTruncated>, 1},
    {"_YZ", ChipValue<[](const Chip& k) { return k.rotation.m23; }, ChipIndex::kTruncated>, 1},
    {"_ZX", ChipValue<[](const Chip& k) { return k.rotation.m31; }, ChipIndex::kTruncated>, 1},
    {"_ZY", ChipValue<[](const Chip& k) { return k.rotation.m32; }, ChipIndex::kTruncated>, 1},
    {"_ZZ", ChipValue<[](const Chip& k) { return k.rotation.m33; }, ChipIndex::kTruncated>, 1},
    {"_QX", ChipValue<[](const Chip& k) { return k.orientation.x; }, ChipIndex::kTruncated>, 1},
    {"_QY", ChipValue<[](const Chip& k) { return k.orientation.y; }, ChipIndex::kTruncated>, 1},
    {"_QZ", ChipValue<[](const Chip& k) { return k.orientation.z; }, ChipIndex::kTruncated>, 1},
    {"_QW", ChipValue<[](const Chip& k) { return k.orientation.w; }, ChipIndex::kTruncated>, 1},
    {"_EX", ChipValue<[](const Chip& k) { return EulerFromRotation(k.rotation).x; }>, 1},
    {"_EY", ChipValue<[](const Chip& k) { return EulerFromRotation(k.rotation).y; }>, 1},
    {"_EZ", ChipValue<[](const Chip& k) { return EulerFromRotation(k.rotation).z; }>, 1},
    {"_AX", ChipValue<[](const Chip& k) { return TiltFromUp({k.rotation.m31, k.rotation.m32, k.rotation.m33}); }>, 1},
    {"_AY", ChipValue<[](const Chip& k) { return HeadingFromRotation(k.rotation); }>, 1},
    {"_AZ", ChipValue<[](const Chip& k) { return TiltFromUp({k.rotation.m11, k.rotation.m12, k.rotation.m13}); }>, 1},
    {"_LX", ChipValue<[](const Chip& k) { return Local(k, k.angularMomentum).x; }>, 1},
    {"_LY", ChipValue<[](const Chip& k) { return Local(k, k.angularMomentum).y; }>, 1},
    {"_LZ", ChipValue<[](const Chip& k) { return Local(k, k.angularMomentum).z; }>, 1},
    {"_VX", ChipValue<[](const Chip& k) { return Local(k, k.velocity).x; }>, 1},
    {"_VY", ChipValue<[](const Chip& k) { return Local(k, k.velocity).y; }>, 1},
    {"_VZ", ChipValue<[](const Chip& k) { return Local(k, k.velocity).z; }>, 1},
    {"_FX", ChipValue<[](const Chip& k) { return Local(k, k.momentum).x; }>, 1},
    {"_FY", ChipValue<[](const Chip& k) { return Local(k, k.momentum).y; }>, 1},
    {"_FZ", ChipValue<[](const Chip& k) { return Local(k, k.momentum).z; }>, 1},
    {"_WX", ChipValue<[](const Chip& k) { return Local(k, k.angularVelocity).x; }>, 1},
    {"_WY", ChipValue<[](const Chip& k) { return Local(k, k.angularVelocity).y; }>, 1},
    {"_WZ", ChipValue<[](const Chip& k) { return Local(k, k.angularVelocity).z; }>, 1},
    {"_M", ChipValue<[](const Chip& k) { return k.mass; }>, 1},
    {"_E", ChipValue<[](const Chip& k) { return k.armEnergy; }>, 1},
    {"_T", ChipValue<[](const Chip& k) { return k.strength; }>, 1},
    {"_TYPE", ChipValue<[](const Chip& k) { return static_cast<std::int32_t>(k.type); }>, 1},
    {"_DIR", ChipValue<[](const Chip& k) { return k.direction; }>, 1},
    {"_OPTION", ChipValue<[](const Chip& k) { return k.option; }>, 1},
    {"_EFFECT", ChipValue<[](const Chip& k) { return k.effect; }>, 1},
    {"_USER1", ChipValue<[](const Chip& k) { return k.user1; }>, 1},
    {"_USER2", ChipValue<[](const Chip& k) { return k.user2; }>, 1},
    {"_POWER", ChipValue<[](const Chip& k) { return k.power; }>, 1},
    {"_COLOR", ChipValue<[](const Chip& k) { return k.color; }>, 1},
    {"_PARENT", ChipValue<[](const Chip& k) { return k.parent != nullptr ? k.parent->index : -1; }>, 1},
    {"_ANGLE", JointValue<[](const JointSlot& j) { return j.angle; }>, 1},
    {"_SPRING", JointValue<[](const JointSlot& j) { return j.spring; }>, 1},
    {"_DAMPER", JointValue<[](const JointSlot& j) { return j.damper; }>, 1},
    {"_BRAKE", JointValue<[](const JointSlot& j) { return j.brake; }>, 1},
    {"_TOP", Top, 1},
    {"_RX", [](const BuiltinContext& c, BuiltinArgs a) { return Relative(c, a, Axis::kX); }, 2},
    {"_RY", [](const BuiltinContext& c, BuiltinArgs a) { return Relative(c, a, Axis::kY); }, 2},
    {"_RZ", [](const BuiltinContext& c, BuiltinArgs a) { return Relative(c, a, Axis::kZ); }, 2},
    {"_I", Inertia, 3},
};

}  // namespace

std::span<const SharedBuiltin> ChipBuiltins() { return kTable; }
