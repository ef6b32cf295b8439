#include "script/seam/script_state_reset.h"

#include "model/model_reader.h"
#include "model/model_state_reset.h"
#include "script/builtins/builtin_context.h"
#include "script/builtins/line_pen.h"
#include "script/lua/lua_model_host.h"
#include "script/lua/lua_scenario_host.h"
#include "script/lua/lua_script_shell.h"
#include "script/block/script_block_interpreter.h"
#include "script/seam/script_error.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_text_lines.h"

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
  g_ScriptFrameOutput = {};
}
