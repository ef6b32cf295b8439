// The shell that the Lua hosts' built-ins reach. The program hands its own over at start-up; until then
// (and in tools without a shell) an inert one answers: no input, no frame values, no land, and lines
// and camera calls that do nothing.
#pragma once

#include "script/seam/script_shell.h"

// The shell the built-ins use from now on; null goes back to the inert one. The shell must outlive its use.
void SetLuaScriptShell(ScriptShell* shell);
ScriptShell& LuaScriptShell();
