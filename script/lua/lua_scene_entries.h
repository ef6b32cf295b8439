// The entry calls that the application makes into both Lua scripts at once: the scenario's first, then the
// model's when its script is a LUA block with a state.
#pragma once

// "OnInit" (scene start, start-up) or "OnReset" (model reset, the reset action). The model's state is
// read after the scenario's call, since that call may have rebuilt the model and made it anew.
void CallSceneEntry(const char* name);
