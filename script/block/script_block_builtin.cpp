// Look-up and call of SCRIPT-block built-ins.
#include "script/block/script_block_builtin.h"

// Scans from the first entry and compares each name exactly, byte for byte, so "_sin" does not
// find "_SIN".
int ScriptFindBuiltin(std::span<const ScriptBuiltin> table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view entry = table[i].name ? table[i].name : kScriptBuiltinEnd;
    if (entry == kScriptBuiltinEnd) break;
    if (entry == name) return static_cast<int>(i);
  }
  return -1;
}

double ScriptInvokeBuiltin(const ScriptBuiltin& builtin, const BuiltinContext* context, double a, double b,
                           double c) {
  // A shared function takes precedence over the four slots and gets its arguments as a span.
  if (builtin.shared) {
    if (!context) return 0.0;
    const double args[] = {a, b, c};
    // The arity is clamped to 0 to 3: arity 5 passes all three values, and arity -1 passes none.
    const std::size_t count = builtin.arity < 0 ? 0 : (builtin.arity > 3 ? 3 : static_cast<std::size_t>(builtin.arity));
    return builtin.shared(*context, BuiltinArgs(std::span<const double>(args, count)));
  }
  // The arity picks the slot. An empty slot, or an arity outside 0 to 3, gives 0.
  switch (builtin.arity) {
    case 0:
      return builtin.noArgs ? builtin.noArgs() : 0.0;
    case 1:
      return builtin.oneArg ? builtin.oneArg(a) : 0.0;
    case 2:
      return builtin.twoArgs ? builtin.twoArgs(a, b) : 0.0;
    case 3:
      return builtin.threeArgs ? builtin.threeArgs(a, b, c) : 0.0;
    default:
      return 0.0;
  }
}
