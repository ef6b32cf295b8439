// The SCRIPT block's symbols and their link to the model variables.
#include "script/block/script_block_symbols.h"

#include <cmath>
#include <limits>

#include "model/model_variables.h"

namespace {
// A script value as a variable's 32-bit float; values beyond the float range become infinities
// (a plain conversion of them is undefined).
float ToFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
}  // namespace

void ScriptLoadSymbols(ScriptBlockRun& run) {
  for (int i = 0; i < kScriptSymbolCount; ++i) {
    ScriptSymbol& symbol = run.symbols[static_cast<std::size_t>(i)];
    if (i < g_ModelTables.variableCount) {
      const ModelVariable& variable = g_ModelTables.variables[static_cast<std::size_t>(i)];
      symbol.SetName(variable.Name());
      for (char* c = symbol.name.data(); *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - ('a' - 'A'));
      symbol.value = variable.value;
      symbol.kind = kScriptSymbolModelVariable;
    } else {
      symbol.name[0] = '\0';
      symbol.value = 0.0;
      symbol.kind = kScriptSymbolPlain;
    }
  }
}

int ScriptFindSymbol(ScriptBlockRun& run, std::string_view name, bool create) {
  int free = -1;
  // Each entry looked at is a step, and a name read or compared a step for each 16 of its bytes more.
  std::int64_t steps = 0;
  for (int i = 0; i < kScriptSymbolCount; ++i) {
    const ScriptSymbol& symbol = run.symbols[static_cast<std::size_t>(i)];
    steps += 1 + static_cast<std::int64_t>(symbol.name[0] == '\0' ? 0 : symbol.Name().size() / 16);
    // A model variable with an empty name holds its entry without being findable.
    if (symbol.name[0] == '\0' && symbol.kind != kScriptSymbolModelVariable) {
      if (free < 0) free = i;
    } else if (const std::string_view entry = symbol.Name(); entry.size() == name.size()) {
      steps += static_cast<std::int64_t>(entry.size() / 16);
      if (entry == name) {
        ScriptChargeWork(run, steps);
        return i;
      }
    }
  }
  ScriptChargeWork(run, steps);
  if (!create) {
    ScriptReportError(run, kScriptLabelNotFound);
    return -1;
  }
  if (free < 0) {
    ScriptReportError(run, kScriptSymbolsFull);
    return -1;
  }
  ScriptSymbol& symbol = run.symbols[static_cast<std::size_t>(free)];
  symbol.SetName(name);
  symbol.value = 0.0;
  symbol.kind = kScriptSymbolPlain;
  return free;
}

int ScriptLookUpBuiltin(ScriptBlockRun& run, std::string_view name) {
  const int index = ScriptFindBuiltin(run.builtins, name);
  const std::size_t looked = index >= 0 ? static_cast<std::size_t>(index) + 1 : run.builtins.size();
  ScriptChargeWork(run, static_cast<std::int64_t>(looked + name.size() / 16));
  return index;
}

void ScriptAssign(ScriptBlockRun& run, int symbol, double value) {
  ScriptSymbol& entry = run.symbols[static_cast<std::size_t>(symbol)];
  entry.value = value;
  if (entry.kind != kScriptSymbolModelVariable || symbol >= g_ModelTables.variableCount) return;
  ModelVariable& variable = g_ModelTables.variables[static_cast<std::size_t>(symbol)];
  variable.value = ClampToRange(variable, ToFloat(value));
  variable.changed = 1;
  // Every variable is pushed into every parameter bound to it.
  std::int64_t bindings = 0;
  for (const ModelVariable& each : g_ModelTables.variables) bindings += each.bindingCount;
  ScriptChargeWork(run, kMaxVariables + bindings * kScriptBindingWork);
  ApplyVariables(g_ModelTables);
}
