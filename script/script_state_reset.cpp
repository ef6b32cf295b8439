/*
 * Returns the script layer to its start-up state. The model's Lua state is closed before the
 * scenario's, and the hooks and shell are detached. Then the model state and every script text,
 * error, message line, pen and remembered mouse position is cleared.
 */
#include "script/script_state_reset.h"

#include "model/model_reader.h"
#include "model/model_state_reset.h"
#include "script/builtin_context.h"
#include "script/line_pen.h"
#include "script/lua_model_host.h"
#include "script/lua_scenario_host.h"
#include "script/lua_script_shell.h"
#include "script/script_block_interpreter.h"
#include "script/script_error.h"
#include "script/script_text_lines.h"

void ResetScriptState() {
  CloseModelLua(g_ModelLua);
  g_ModelLua = nullptr;
  CloseSystemLua();
  SetModelLuaHooks({});
  SetLuaScriptShell(nullptr);
  ResetModelState();
  g_SystemScriptText.clear();
  g_ScriptError.Clear();
  g_SystemError.Clear();
  g_ScriptErrorPos = 0;
  g_ScriptTextLines.ClearAll();
  g_SystemTextLines.ClearAll();
  g_LuaPen = LinePen{};
  g_ScriptPen = LinePen{};
  g_ModelLuaLastMouse = {};
  g_SystemLuaLastMouse = {};
}
