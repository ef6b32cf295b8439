// The pattern functions of the scripts' string library, on the project's own matcher
// (lua_pattern_match.h), which charges its work to the running call's instruction budget: string.find,
// string.match, string.gmatch (and string.gfind, its older name) and string.gsub, with the results,
// positions and error messages of Lua 5.1's own functions. A pattern longer than kLuaMaxPatternLength is
// refused.
#pragma once

struct lua_State;

// Sets the pattern functions in the string table at the index (an absolute index); gfind only when the
// table has it. Raises Lua's memory error: call it in protected mode.
void InstallLuaPatternFunctions(lua_State* state, int stringTable);
