/*
 * Builds the table of shared built-ins once, in the model Lua host's registration order, by
 * looking up each listed name in the four group tables and copying its entry. Name lookups then
 * scan that built table rather than the groups. Every name in the order list must be found in some
 * group, or the check fails on the first call to SharedBuiltins().
 */
#include "script/builtins/shared_builtins.h"

#include <array>
#include <vector>

#include "base/check.h"

namespace {

// The model Lua host's registration order, `out` left out.
constexpr std::array<std::string_view, 98> kRegistrationOrder = {
    "_MX",     "_MY",     "_ML",     "_MR",     "_MM",       "_DT",     "_FPS",    "_TICKS",  "_SETTICKS",
    "_KEY",    "_KEYDOWN", "_KEYUP", "_ANALOG", "_HAT",      "_CHIPS",  "_WEIGHT", "_WIDTH",  "_HEIGHT",
    "_FACE",   "_ZOOM",   "_OX",     "_OY",     "_OZ",       "_X",      "_Y",      "_Z",      "_H",
    "_AX",     "_AY",     "_AZ",     "_EX",     "_EY",       "_EZ",     "_GX",     "_GY",     "_GZ",
    "_XX",     "_XY",     "_XZ",     "_YX",     "_YY",       "_YZ",     "_ZX",     "_ZY",     "_ZZ",
    "_QX",     "_QY",     "_QZ",     "_QW",     "_RX",       "_RY",     "_RZ",     "_LX",     "_LY",
    "_LZ",     "_VX",     "_VY",     "_VZ",     "_FX",       "_FY",     "_FZ",     "_WX",     "_WY",
    "_WZ",     "_CCD",    "_RED",    "_GREEN",  "_BLUE",     "_BYE",    "_SPLIT",  "_RND",    "_TODEG",
    "_TORAD",  "_TYPE",   "_OPTION", "_EFFECT", "_USER1",    "_USER2",  "_DIR",    "_ANGLE",  "_POWER",
    "_SPRING", "_DAMPER", "_BRAKE",  "_COLOR",  "_PARENT",   "_TOP",    "_M",      "_I",      "_MOBJ",
    "_IOBJ",   "_E",      "_T",      "_MOVE3D", "_LINE3D",   "_MOVE2D", "_LINE2D", "_SETCOLOR"};

// Groups are searched in this order and the first exact match wins, so a name present in two
// groups gives the earlier group's entry.
const SharedBuiltin* FindInGroups(std::string_view name) {
  for (auto group : {InputBuiltins(), ChipBuiltins(), ObjectBuiltins(), ActionBuiltins()}) {
    for (const SharedBuiltin& entry : group) {
      if (entry.name == name) return &entry;
    }
  }
  return nullptr;
}

// Entries are copied in order, so the table holds exactly the 98 listed names.
std::vector<SharedBuiltin> MakeTable() {
  std::vector<SharedBuiltin> table;
  table.reserve(kRegistrationOrder.size());
  for (std::string_view name : kRegistrationOrder) {
    const SharedBuiltin* entry = FindInGroups(name);
    // A listed name that no group defines stops the program here instead of leaving a gap in the
    // table.
    VANTOR_CHECK(entry != nullptr);
    table.push_back(*entry);
  }
  return table;
}

}  // namespace

std::span<const SharedBuiltin> SharedBuiltins() {
  // Built on the first call and reused afterwards; the returned span points into this static
  // vector and stays valid for the whole run.
  static const std::vector<SharedBuiltin> table = MakeTable();
  return table;
}

// A linear scan over the built table, so the entry returned is the same one SharedBuiltins()
// lists.
const SharedBuiltin* FindSharedBuiltin(std::string_view name) {
  for (const SharedBuiltin& entry : SharedBuiltins()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}
