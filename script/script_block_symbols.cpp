// The SCRIPT block's symbols and their link to the model variables.
#include "script/script_block_symbols.h"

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
    if (i < g_VariableCount) {
      const ModelVariable& variable = g_Variables[static_cast<std::size_t>(i)];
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
  for (int i = 0; i < kScriptSymbolCount; ++i) {
    const ScriptSymbol& symbol = run.symbols[static_cast<std::size_t>(i)];
    // A model variable with an empty name holds its entry without being findable.
    if (symbol.name[0] == '\0' && symbol.kind != kScriptSymbolModelVariable) {
      if (free < 0) free = i;
    } else if (symbol.Name() == name) {
      return i;
    }
  }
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

void ScriptAssign(ScriptBlockRun& run, int symbol, double value) {
  ScriptSymbol& entry = run.symbols[static_cast<std::size_t>(symbol)];
  entry.value = value;
  if (entry.kind != kScriptSymbolModelVariable || symbol >= g_VariableCount) return;
  ModelVariable& variable = g_Variables[static_cast<std::size_t>(symbol)];
  variable.value = ClampToRange(variable, ToFloat(value));
  variable.changed = 1;
  ApplyVariables();
}
