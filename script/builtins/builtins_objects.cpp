// The shared built-ins that read the world's loose objects (argument i, the object's slot). The Lua
// engines take any slot 0 .. 19 that holds an object; the SCRIPT block any slot below the object count
// (objects fill the table from slot 0). Outside: position 0, -1000000, 0; mass and inertia 0.
#include "physics/chip.h"
#include "physics/world.h"
#include "script/builtins/shared_builtins.h"

namespace {

constexpr double kNoObjectHeight = -1000000.0;

const Chip* ObjectArg(const BuiltinContext& c, double value) {
  const std::int32_t count = c.dialect.objectsByCount ? g_World.objectCount : World::kMaxObjects;
  const std::int32_t i = ScriptIndex(value, count, c.dialect.index);
  return i < 0 ? nullptr : g_World.objects[i];
}

double Ox(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* object = ObjectArg(c, a[0]);
  return object == nullptr ? 0.0 : object->position.x;
}

double Oy(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* object = ObjectArg(c, a[0]);
  return object == nullptr ? kNoObjectHeight : object->position.y;
}

double Oz(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* object = ObjectArg(c, a[0]);
  return object == nullptr ? 0.0 : object->position.z;
}

double MObj(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* object = ObjectArg(c, a[0]);
  return object == nullptr ? 0.0 : object->mass;
}

double IObj(const BuiltinContext& c, BuiltinArgs a) {
  const Chip* object = ObjectArg(c, a[0]);
  const std::int32_t i = ScriptIndex(a[1], 3, c.dialect.index);
  const std::int32_t j = ScriptIndex(a[2], 3, c.dialect.index);
  if (object == nullptr || i < 0 || j < 0) return 0.0;
  const Matrix3& m = object->inertiaWorld;
  const float rows[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
  return rows[i][j];
}

constexpr SharedBuiltin kTable[] = {
    {"_OX", Ox, 1}, {"_OY", Oy, 1}, {"_OZ", Oz, 1}, {"_MOBJ", MObj, 1}, {"_IOBJ", IObj, 3},
};

}  // namespace

std::span<const SharedBuiltin> ObjectBuiltins() { return kTable; }
