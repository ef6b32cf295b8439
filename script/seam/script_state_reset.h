// The script layer's program state back to how the program starts, over the model layer's
// (model/model_state_reset.h): both Lua states closed, no scenario text, the errors, text lines, pens
// and remembered mouse positions cleared, the model reader's Lua hooks and the Lua built-ins' shell
// removed (the application installs them again when it starts its scripts).
#pragma once

void ResetScriptState();
