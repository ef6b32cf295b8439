// The script layer's program state in one record: what the program hands the engines, the two Lua
// states, and each engine's error, message lines, pen and remembered mouse position, with the frame's
// account of lines, files and output that all engines share. g_Script is the program's one.
//
// The record owns the two Lua states: Reset() closes them (the model's first, then the scenario's) before
// it clears the rest, and the record is never copied, so no state is closed twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "script/builtins/builtin_context.h"
#include "script/builtins/line_pen.h"
#include "script/seam/script_error.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_services.h"
#include "script/seam/script_text_lines.h"

struct lua_State;

struct ScriptState {
  ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // Set by whoever makes the engines (the program at start-up, a test's fixture), and put back to the
  // inert ones by Reset: the services the built-ins reach, and the name the model's Lua state is made
  // under (the current model's file name; read at each creation, so it must outlive its use).
  std::reference_wrapper<ScriptServices> services;
  std::reference_wrapper<const std::string> modelChunkName;

  // The model's scripts (the model Lua host and the SCRIPT block): the model's Lua state or null, their
  // error (shared), the SCRIPT block's last error position (0 when none; the HUD shows the text before
  // it), their 25 message lines.
  lua_State* modelLua = nullptr;
  LuaHostError scriptError;
  std::int32_t scriptErrorPos = 0;
  ScriptTextLines scriptTextLines;
  // How many model builds have started (each closes the model's state first); the scenario built-ins'
  // guard compares it across a call.
  unsigned modelBuilds = 0;

  // The scenario: the text of the last successful read (empty before the first), its Lua state or
  // null, its error and its 25 message lines.
  std::string systemScriptText;
  lua_State* systemLua = nullptr;
  LuaHostError systemError;
  ScriptTextLines systemTextLines;

  // The pens: the two Lua hosts share one; the SCRIPT block has its own.
  LinePen luaPen;
  LinePen scriptPen;
  // The cursor position each Lua host last handed out.
  ScriptMouseMemory modelLuaLastMouse;
  ScriptMouseMemory systemLuaLastMouse;

  // What the scripts drew, wrote and printed, this frame and in all.
  ScriptFrameOutput frameOutput;

  // Closes both Lua states and puts every field back to how the program starts.
  void Reset();
  // The inert services and no model name again, for when the ones handed over are about to end.
  void ReleaseServices();
};

extern ScriptState g_Script;
