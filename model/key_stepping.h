// What the 17 model keys do to the variables in one frame, and the drift of the variables that no key
// or script touched back toward their defaults. The frame update calls these once per frame on the
// model tables it is given.
#pragma once

#include <cstdint>

struct KeyBinding;
struct ModelTables;

// The system view from the live key (what the scenario script reads): lock and playback do not
// affect it.
void UpdateSystemView(KeyBinding& key, std::int32_t live);

// The model view from the key's input of this frame (the replayed value during playback). A locked
// key reports pressed in every held frame and never released.
void UpdateModelView(KeyBinding& key, std::int32_t in);

// While the key's input is non-zero, each entry that names a variable of `tables` adds its step to that
// variable in entry order, clamps, marks it changed and pushes it into the bound chip parameters at
// once. The lock does not matter here.
void StepKeyVariables(ModelTables& tables, const KeyBinding& key, std::int32_t in);

// Every variable record (all 256, index order) that is not marked changed moves toward its default
// by |step| without passing it; then every record is pushed, changed or not. Step 0 never drifts and
// a NaN value stays.
void DriftVariables(ModelTables& tables);

// Clears the changed flag of all 256 variable records: once per drawn frame, so that a variable no key
// or script writes in the next frame drifts.
void ClearVariableChanges(ModelTables& tables);
