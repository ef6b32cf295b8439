// Charges the library functions that do more than a constant amount of work in one call to the running
// call's instruction budget, in proportion to the work: entries a table function moves, sorts, joins or
// walks, bytes a string function builds or scans, and values a function takes or returns. A loop of such
// calls then ends with the budget's "ran too long" error like any other loop. Every charge is counted
// from the arguments and results, never read from a clock, so a recorded run replays the same. The
// pattern functions, string.rep and collectgarbage (lua_sandbox.cpp) charge for themselves. The
// coroutine functions tell the state which thread runs, so that the interpreter's own work over long
// strings (lua_state.cpp) stops the right one.
#pragma once

#include <cstdint>

struct lua_State;

// Steps charged for each byte of source that load or loadstring compiles: a text of short statements
// takes about ten instructions' time for each of its bytes.
inline constexpr std::int64_t kLuaStepsPerCompiledByte = 10;

// Replaces the functions in the opened base, string and table libraries by charging wrappers (the
// sandbox's own replacements included). Raises Lua errors (memory): call it in protected mode.
void ApplyLuaLibraryCharges(lua_State* state);
