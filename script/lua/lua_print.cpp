/*
 * Prints each argument's tostring text to the script output, with tabs between them and a final
 * line feed, entering the program around each write.
 */
#include "script/lua/lua_print.h"

#include <lua.hpp>

#include <string_view>

#include "script/lua/lua_state.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_threads.h"

int LuaPrint(lua_State* state) {
  const int count = lua_gettop(state);
  lua_getglobal(state, "tostring");
  for (int i = 1; i <= count; ++i) {
    // The tostring function stays on top, so a copy is called for each argument.
    lua_pushvalue(state, -1);
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
    const char* text = lua_tostring(state, -1);
    if (text == nullptr) return luaL_error(state, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
    if (!EnterProgram()) return LuaGivenUpError(state);
    if (i > 1) WriteScriptOutput("\t");
    WriteScriptOutput(text);  // up to a NUL, as the C library writes it
    LeaveProgram();
    lua_pop(state, 1);
  }
  if (!EnterProgram()) return LuaGivenUpError(state);
  WriteScriptOutput("\n");
  LeaveProgram();
  return 0;
}
