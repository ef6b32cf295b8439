// The model's tables.
#include "model/model_tables.h"

// Not constinit: clang cannot evaluate libstdc++'s std::string constructor (the scriptText member) at
// compile time.
ModelTables g_ModelTables;

void ModelTables::Reset() {
  // Table by table: the variables are too large for a temporary record on the stack.
  chips.fill(nullptr);
  chipCount = 0;
  variables.fill(ModelVariable{});
  variableCount = 0;
  keys.fill(KeyBinding{});
  scriptText.clear();
  scriptKind = kModelScriptKindScript;
  line = 0;
  ticks = 0;
  startTick = 0;
  systemTicks = 0;
  breakGraceFrames = 0;
}
