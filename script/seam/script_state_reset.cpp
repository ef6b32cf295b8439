/*
 * Resets the script record first, then the model layer's state.
 */
#include "script/seam/script_state_reset.h"

#include "model/model_state_reset.h"
#include "script/seam/script_state.h"

void ResetScriptState() {
  g_Script.Reset();
  ResetModelState();
}
