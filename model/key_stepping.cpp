// Key views, key stepping and the drift of untouched variables.
#include "model/key_stepping.h"

#include <cmath>

#include "model/model_variables.h"

// Any non-zero live value counts as down, and pressed and released each last one frame. For
// example, live values 0, 5, 5, 0 give pressed 0, 1, 0, 0 and released 0, 0, 0, 1.
void UpdateSystemView(KeyBinding& key, std::int32_t live) {
  const std::uint8_t down = live != 0 ? 1 : 0;
  key.systemPressed = key.systemDown == 0 && down ? 1 : 0;
  key.systemReleased = key.systemDown == 1 && !down ? 1 : 0;
  key.systemDown = down;
}

void UpdateModelView(KeyBinding& key, std::int32_t in) {
  // A locked key looks released in every previous frame, so each held frame is a new press.
  const std::uint8_t previous = key.locked != 0 ? 0 : key.down;
  const std::uint8_t down = in != 0 ? 1 : 0;
  // The previous state is taken before down is overwritten. Reading key.down after this line would
  // always compare the frame with itself.
  key.down = down;
  key.pressed = previous == 0 && down ? 1 : 0;
  key.released = previous == 1 && !down ? 1 : 0;
}

void StepKeyVariables(ModelTables& tables, const KeyBinding& key, std::int32_t in) {
  if (in == 0) return;
  // A negative entry count reads no entry, and a count above kMaxKeyEntries reads only the first
  // kMaxKeyEntries.
  const int count = key.entryCount < 0 ? 0 : (key.entryCount > kMaxKeyEntries ? kMaxKeyEntries : key.entryCount);
  for (int j = 0; j < count; ++j) {
    const std::int32_t v = key.variableIndex[j];
    // An index outside the table skips only this entry; later entries still apply.
    if (v < 0 || v >= kMaxVariables) continue;
    ModelVariable& variable = tables.variables[v];
    // Entries on the same variable add up in entry order, clamping after each one. With value 0,
    // steps +3 and +3 and a maximum of 5, the value goes to 3 and then to 5.
    variable.value = ClampToRange(variable, variable.value + key.step[j]);
    variable.changed = 1;
    PushVariable(tables, variable);
  }
}

void DriftVariables(ModelTables& tables) {
  for (ModelVariable& variable : tables.variables) {
    if (variable.changed == 0) {
      const float step = std::fabs(variable.step);
      // A worked example: value 10, default 7, step -2 gives 8, then 6, which clamps to 7. After
      // the clamp the second test is false, so a value never moves both ways in one frame.
      if (variable.value > variable.defaultValue) {
        variable.value -= step;
        if (variable.value < variable.defaultValue) variable.value = variable.defaultValue;
      }
      if (variable.value < variable.defaultValue) {
        variable.value += step;
        if (variable.value > variable.defaultValue) variable.value = variable.defaultValue;
      }
    }
    // The push is outside the test, so variables changed by a key this frame are pushed again
    // here.
    PushVariable(tables, variable);
  }
}

void ClearVariableChanges(ModelTables& tables) {
  for (ModelVariable& variable : tables.variables) variable.changed = 0;
}
