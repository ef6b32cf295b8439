// The SCRIPT block's built-in table.
#include "script/block/script_block_builtins.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/check.h"
#include "script/block/script_block_builtins_math.h"
#include "model/model_tables.h"
#include "script/builtins/shared_builtins.h"

namespace {

// Returns the application's system tick count from the model tables, as a double.
double STicks() { return g_ModelTables.systemTicks; }

// One entry: its name, its arity and, for the SCRIPT block's own functions, the function.
struct Entry {
  // It views a string literal, so data() is a NUL-terminated string that lives for the whole
  // program.
  std::string_view name;
  // This arity is the one the table keeps. ScriptInvokeBuiltin uses it to pick the slot, so it
  // must match the helper used for `own`.
  int arity;
  ScriptBuiltin own;  // the function slots, or all empty for a twin of a shared built-in
};

// Each helper fills only the slot of its own arity and leaves shared null, so MakeTable sees the
// entry as the block's own.
ScriptBuiltin Own0(double (*f)()) { return {nullptr, f, nullptr, nullptr, nullptr, 0, nullptr}; }
ScriptBuiltin Own1(double (*f)(double)) { return {nullptr, nullptr, f, nullptr, nullptr, 1, nullptr}; }
ScriptBuiltin Own2(double (*f)(double, double)) { return {nullptr, nullptr, nullptr, f, nullptr, 2, nullptr}; }
ScriptBuiltin Own3(double (*f)(double, double, double)) { return {nullptr, nullptr, nullptr, nullptr, f, 3, nullptr}; }
// The all-empty record tells MakeTable to resolve the entry by name against the shared built-ins.
ScriptBuiltin Twin() { return {}; }

// The table in its order; arities as the SCRIPT block counts them (_RND takes one, ignored).
std::vector<ScriptBuiltin> MakeTable() {
  // The order here fixes the indices that ScriptFindBuiltin returns and that ScriptCallBuiltin
  // indexes by.
  const Entry entries[] = {
      {"_MX", 0, Twin()},       {"_MY", 0, Twin()},        {"_ML", 0, Twin()},        {"_MR", 0, Twin()},
      {"_MM", 0, Twin()},       {"_PI", 0, Own0(ScriptPi)}, {"_DT", 0, Twin()},       {"_FPS", 0, Twin()},
      {"_TICKS", 0, Twin()},    {"_STICKS", 0, Own0(STicks)}, {"_SETTICKS", 1, Twin()},
      {"_KEY", 1, Twin()},      {"_KEYDOWN", 1, Twin()},   {"_KEYUP", 1, Twin()},     {"_ANALOG", 1, Twin()},
      {"_HAT", 1, Twin()},      {"_VEL", 1, Own1(ScriptVel)}, {"_CHIPS", 0, Twin()},  {"_WEIGHT", 0, Twin()},
      {"_WIDTH", 0, Twin()},    {"_HEIGHT", 0, Twin()},    {"_FACE", 0, Twin()},      {"_ZOOM", 1, Twin()},
      {"_X", 1, Twin()},        {"_Y", 1, Twin()},         {"_Z", 1, Twin()},         {"_OX", 1, Twin()},
      {"_OY", 1, Twin()},       {"_OZ", 1, Twin()},        {"_AX", 1, Twin()},        {"_AY", 1, Twin()},
      {"_AZ", 1, Twin()},       {"_EX", 1, Twin()},        {"_EY", 1, Twin()},        {"_EZ", 1, Twin()},
      {"_RX", 2, Twin()},       {"_RY", 2, Twin()},        {"_RZ", 2, Twin()},        {"_LX", 1, Twin()},
      {"_LY", 1, Twin()},       {"_LZ", 1, Twin()},        {"_VX", 1, Twin()},        {"_VY", 1, Twin()},
      {"_VZ", 1, Twin()},       {"_FX", 1, Twin()},        {"_FY", 1, Twin()},        {"_FZ", 1, Twin()},
      {"_WX", 1, Twin()},       {"_WY", 1, Twin()},        {"_WZ", 1, Twin()},        {"_ABS", 1, Own1(ScriptAbs)},
      {"_MOD", 2, Own2(ScriptMod)}, {"_CCD", 2, Twin()},   {"_RED", 2, Twin()},       {"_GREEN", 2, Twin()},
      {"_BLUE", 2, Twin()},     {"_SQRT", 1, Own1(ScriptSqrt)}, {"_SIN", 1, Own1(ScriptSin)},
      {"_COS", 1, Own1(ScriptCos)}, {"_TAN", 1, Own1(ScriptTan)}, {"_H", 1, Twin()},  {"_BYE", 1, Twin()},
      {"_SPLIT", 1, Twin()},    {"_SGN", 1, Own1(ScriptSgn)}, {"_RND", 1, Twin()},    {"_TODEG", 1, Twin()},
      {"_TORAD", 1, Twin()},    {"_ASIN", 1, Own1(ScriptAsin)}, {"_ACOS", 1, Own1(ScriptAcos)},
      {"_ATAN", 1, Own1(ScriptAtan)}, {"_ATAN2", 2, Own2(ScriptAtan2)}, {"_POW", 2, Own2(ScriptPow)},
      {"_EXP", 1, Own1(ScriptExp)}, {"_INT", 1, Own1(ScriptInt)}, {"_ROUND", 1, Own1(ScriptRound)},
      {"_FIX", 1, Own1(ScriptFix)}, {"_FLOOR", 1, Own1(ScriptFloor)}, {"_CEIL", 1, Own1(ScriptCeil)},
      {"_LOG", 1, Own1(ScriptLog)}, {"_LOG10", 1, Own1(ScriptLog10)}, {"_LEN3", 3, Own3(ScriptLen3)},
      {"_LEN2", 2, Own2(ScriptLen2)}, {"_GX", 1, Twin()},   {"_GY", 1, Twin()},        {"_GZ", 1, Twin()},
      {"_XX", 1, Twin()},       {"_XY", 1, Twin()},        {"_XZ", 1, Twin()},        {"_YX", 1, Twin()},
      {"_YY", 1, Twin()},       {"_YZ", 1, Twin()},        {"_ZX", 1, Twin()},        {"_ZY", 1, Twin()},
      {"_ZZ", 1, Twin()},       {"_QX", 1, Twin()},        {"_QY", 1, Twin()},        {"_QZ", 1, Twin()},
      {"_QW", 1, Twin()},       {"_TYPE", 1, Twin()},      {"_OPTION", 1, Twin()},    {"_EFFECT", 1, Twin()},
      {"_DIR", 1, Twin()},      {"_POWER", 1, Twin()},     {"_COLOR", 1, Twin()},     {"_ANGLE", 1, Twin()},
      {"_DAMPER", 1, Twin()},   {"_SPRING", 1, Twin()},    {"_BRAKE", 1, Twin()},     {"_TOP", 1, Twin()},
      {"_PARENT", 1, Twin()},   {"_M", 1, Twin()},         {"_I", 3, Twin()},         {"_MOBJ", 1, Twin()},
      {"_IOBJ", 3, Twin()},     {"_E", 1, Twin()},         {"_MOVE3D", 3, Twin()},    {"_LINE3D", 3, Twin()},
      {"_MOVE2D", 2, Twin()},   {"_LINE2D", 2, Twin()},    {"_SETCOLOR", 1, Twin()},  {"_T", 1, Twin()},
  };
  // Adding or removing an entry needs kScriptBuiltinCount changed in the header too, or this fails
  // to compile.
  static_assert(std::size(entries) == kScriptBuiltinCount);
  std::vector<ScriptBuiltin> table;
  // One more slot than the entries, for the end entry pushed after the loop.
  table.reserve(kScriptBuiltinCount + 1);
  for (const Entry& entry : entries) {
    ScriptBuiltin builtin = entry.own;
    builtin.name = entry.name.data();
    // The entry's arity overrides the helper's. An Own1 function listed with arity 2 would be
    // dispatched to the empty twoArgs slot and return 0.
    builtin.arity = entry.arity;
    // A Twin() record sets none of these, so only twins reach the shared look-up.
    const bool own = builtin.noArgs || builtin.oneArg || builtin.twoArgs || builtin.threeArgs || builtin.shared;
    if (!own) {
      // Looks up the same underscored name, e.g. "_MX", among the shared built-ins.
      const SharedBuiltin* twin = FindSharedBuiltin(entry.name);
      // If execution continues past a failed check, the entry keeps no function, and
      // ScriptInvokeBuiltin returns 0 for it.
      VANTOR_CHECK(twin != nullptr);
      builtin.shared = twin ? twin->function : nullptr;
    }
    table.push_back(builtin);
  }
  // The end entry has arity 0 and no function, and it is where ScriptFindBuiltin stops.
  table.push_back({kScriptBuiltinEnd.data(), nullptr, nullptr, nullptr, nullptr, 0, nullptr});
  return table;
}

}  // namespace

// The span views a function-local static vector, built once on the first call under C++'s
// thread-safe static initialisation. It stays valid for the program's life and holds 122 records:
// 121 built-ins plus the end entry.
std::span<const ScriptBuiltin> ScriptBuiltins() {
  static const std::vector<ScriptBuiltin> table = MakeTable();
  return table;
}
