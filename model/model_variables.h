// The model's named variables and its 17 keys: the two tables that the model reader fills, that keys and
// scripts write, and whose values are pushed into the chip parameters bound to them.
#pragma once

#include <array>
#include <string_view>

#include "model/model_tables.h"

// Index of the first variable in use of `tables` whose name is exactly this text (case-sensitive), or -1.
int FindVariable(const ModelTables& tables, std::string_view name);

// A value clamped to the variable's range: above maximum gives maximum, then below minimum gives minimum
// (so minimum wins when the range is inverted); NaN passes unchanged.
float ClampToRange(const ModelVariable& variable, float value);

// Writes value (or -value where negated) into every bound parameter of one variable, among the chips of
// `tables`; never clamps.
void PushVariable(ModelTables& tables, const ModelVariable& variable);

// Pushes every record of the variable table of `tables`, in index order.
void ApplyVariables(ModelTables& tables);

// tables.startTick := tables.ticks; startValue := value for every variable in use.
void SnapshotVariables(ModelTables& tables);

// Every variable in use of `tables`: value := its default clamped to its range, changed := 1, pushed.
void ResetVariablesToDefaults(ModelTables& tables);

// Appends a binding to variable `variable` of `tables` (the model reader's only); see kMaxBindings for
// the 256th.
void BindVariable(ModelTables& tables, int variable, ParameterRef parameter, bool negated);
