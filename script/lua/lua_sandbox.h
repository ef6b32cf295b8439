// What the hosts change in the opened Lua libraries. Removed: dofile, loadfile, require, module,
// newproxy and string.dump. Replaced: xpcall (whose handler runs after the failed call, with the
// instruction budget in force), load and loadstring (which refuse compiled chunks), string.rep (which fails
// with the memory error before building a string over the memory cap), the pattern functions (our own
// matcher, which charges its steps to the budget and refuses patterns over the length limit), the
// library functions that work in proportion to their arguments (charged for that work), math.random and
// math.randomseed (the program's one generator, with Lua 5.0's formulas), table.setn (a no-op, as scripts
// written for Lua 5.0 call it), print (through the bounded script output) and collectgarbage (a number
// or nothing means a full collection, as in Lua 5.0; a collection or step is charged for the memory it
// walks; the collector's pause and step multiplier are held to 100 to 1000, where a script cannot make
// every allocation a whole collection).
#pragma once

#include <cstddef>

struct lua_State;

// Longest pattern the string functions accept: the matcher recurses once per pattern item.
inline constexpr std::size_t kLuaMaxPatternLength = 4096;

// Applies the changes to the globals of a state whose libraries are open. Raises Lua errors (memory):
// call it in protected mode.
void ApplyLuaSandbox(lua_State* state);
