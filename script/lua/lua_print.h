// The scripts' print: the base library's, writing through the bounded script output
// (seam/script_frame_output.h) instead of straight to the standard output.
#pragma once

struct lua_State;

// print (...): each value through the global tostring, separated by tabs, then a line feed. A value
// whose tostring gives no string fails as "'tostring' must return a string to 'print'".
int LuaPrint(lua_State* state);
