#include "script/lua/lua_out.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/float_to_int.h"
#include "script/builtins/builtin_work.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"
#include "script/seam/script_threads.h"

namespace {

// Appends the text of argument i. Nothing here raises a Lua error (no value is converted in place), so
// no Lua error can jump over the C++ objects of this frame.
void AppendValue(lua_State* state, int i, ScriptTextLines& lines, int line) {
  switch (lua_type(state, i)) {
    case LUA_TNUMBER:
      lines.Append(line, FormatScriptNumber(lua_tonumber(state, i)));
      return;
    case LUA_TSTRING: {
      if (lua_isnumber(state, i)) {  // a string that reads as a number prints as one
        lines.Append(line, FormatScriptNumber(lua_tonumber(state, i)));
        return;
      }
      std::size_t length = 0;
      const char* text = lua_tolstring(state, i, &length);
      lines.Append(line, std::string_view(text, length));
      return;
    }
    case LUA_TNIL:
      lines.Append(line, "nil");
      return;
    case LUA_TBOOLEAN:
      lines.Append(line, lua_toboolean(state, i) ? "true" : "false");
      return;
    default: {
      char text[96];
      std::snprintf(text, sizeof text, "%s:%p", lua_typename(state, lua_type(state, i)), lua_topointer(state, i));
      lines.Append(line, text);
      return;
    }
  }
}

// Each value is charged, and each byte of a text: it is read as a number (to the end, past any white
// space) before it is written.
std::int64_t OutWork(lua_State* state, int count) {
  std::int64_t steps = std::int64_t{count} * kBuiltinStepsPerTextValue;
  for (int i = 1; i <= count; ++i)
    if (lua_type(state, i) == LUA_TSTRING) steps += static_cast<std::int64_t>(lua_objlen(state, i)) / kBuiltinTextBytesPerStep;
  return steps;
}

// The values are converted into a line of its own first (Lua's work, which the caller may give up on),
// and only the finished line goes into the program's.
int Out(lua_State* state, ScriptTextLines& lines) {
  const int count = lua_gettop(state);
  ChargeLuaBuiltin(state, OutWork(state, count));
  if (count == 0) return 0;
  const int line = FloatToInt<int>(lua_tonumber(state, 1));
  ScriptTextLines built;
  try {
    for (int i = 2; i <= count; ++i) AppendValue(state, i, built, 0);
  } catch (...) {
    // A built-in raises no script error; a line that could not be written stays as far as it got.
  }
  if (!EnterProgram()) return LuaGivenUpError(state);
  lines.Clear(line);
  lines.Append(line, built.Line(0));
  LeaveProgram();
  return 0;
}

}  // namespace

int LuaModelOut(lua_State* state) { return Out(state, g_Script.scriptTextLines); }
int LuaScenarioOut(lua_State* state) { return Out(state, g_Script.systemTextLines); }
