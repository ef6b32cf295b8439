// The script layer's program state back to how the program starts, over the model layer's
// (model/model_state_reset.h): g_Script.Reset() closes both Lua states, gives the engines back the inert
// services and clears the rest (the application hands them its own again when it starts its scripts).
#pragma once

void ResetScriptState();
