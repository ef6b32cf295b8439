// The variable and key tables and the operations that every user of them shares.
#include "model/model_variables.h"

#include <algorithm>
#include <cstring>

#include "model/model_tables.h"
#include "base/check.h"

// Copies at most 255 bytes and always terminates: a 300-byte text keeps its first 255, and
// name[255] gets the NUL.
void ModelVariable::SetName(std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), kMaxVariableName);
  std::memcpy(name.data(), text.data(), n);
  name[n] = '\0';
}

// Scans only the entries in use; with duplicate names the lowest index wins.
int FindVariable(const ModelTables& tables, std::string_view name) {
  for (int i = 0; i < tables.variableCount; ++i)
    if (tables.variables[i].Name() == name) return i;
  return -1;
}

float ClampToRange(const ModelVariable& variable, float value) {
  if (value > variable.maximum) value = variable.maximum;
  if (value < variable.minimum) value = variable.minimum;
  return value;
}

// A binding whose ResolveParameter gives nullptr is skipped; the rest get value, or -value where
// negated.
void PushVariable(ModelTables& tables, const ModelVariable& variable) {
  for (int j = 0; j < variable.bindingCount; ++j) {
    if (float* target = ResolveParameter(tables, variable.bindings[j]))
      *target = variable.negated[j] ? -variable.value : variable.value;
  }
}

void ApplyVariables(ModelTables& tables) {
  // Walks all kMaxVariables records, not only variableCount; a zeroed record has bindingCount 0
  // and pushes nothing.
  for (const ModelVariable& variable : tables.variables) PushVariable(tables, variable);
}

// RestoreAfterLogLoad copies startTick and each startValue back.
void SnapshotVariables(ModelTables& tables) {
  tables.startTick = tables.ticks;
  for (int i = 0; i < tables.variableCount; ++i) tables.variables[i].startValue = tables.variables[i].value;
}

void ResetVariablesToDefaults(ModelTables& tables) {
  for (int i = 0; i < tables.variableCount; ++i) {
    ModelVariable& variable = tables.variables[i];
    // The default is clamped here, unlike the log restore: default 5 with maximum 3 gives 3.
    variable.value = ClampToRange(variable, variable.defaultValue);
    // Marks the value as written this frame, so it does not drift.
    variable.changed = 1;
    PushVariable(tables, variable);
  }
}

void BindVariable(ModelTables& tables, int variableIndex, ParameterRef parameter, bool negated) {
  VANTOR_CHECK(variableIndex >= 0 && variableIndex < kMaxVariables);
  ModelVariable& variable = tables.variables[variableIndex];
  // The slot at bindingCount is written before the cap: after 255 bindings the next goes to index
  // 255, the count reaches 256 and drops back to 255.
  variable.bindings[variable.bindingCount] = parameter;
  variable.negated[variable.bindingCount] = negated ? 1 : 0;
  if (++variable.bindingCount == kMaxBindings) variable.bindingCount = kMaxBindings - 1;
}
