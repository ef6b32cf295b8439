/*
 * Loads a scenario file into the shared script text and runs it in a fresh Lua state, which is
 * kept for later entry calls until closed. StartScenario runs whatever text was loaded last;
 * CallSystemLua returns 1 while no state is running, and errors go to the shared system error.
 */
#include "script/lua/lua_scenario_host.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

#include "base/bounded_file.h"
#include "model/model_variables.h"
#include "physics/world.h"
#include "script/builtins/line_pen.h"
#include "script/lua/lua_builtins.h"
#include "script/lua/lua_state.h"
#include "script/seam/script_error.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_state.h"
#include "script/seam/script_text_lines.h"

namespace {

std::string ReadError(const std::filesystem::path& path, const char* what) {
  return path.filename().string() + ": " + what;
}

}  // namespace

int LoadSystemScriptFile(const std::filesystem::path& path, std::string* why) {
  // CR LF pairs become LF, so a file of up to twice the limit may still fit; a longer one cannot.
  std::string raw;
  // A read capped at 2 * limit + 1 bytes folds to at least limit + 1, so the size check still
  // refuses it.
  switch (ReadFileBounded(path, 2 * kMaxScenarioBytes + 1, raw)) {
    case FileRead::kOk: break;
    case FileRead::kCannotOpen:
      if (why != nullptr) *why = ReadError(path, "the file does not open");
      return 1;
    case FileRead::kTooLarge: break;  // the bytes read are too many even with every pair halved
  }
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone CR, or a CR as the last byte, is kept.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  if (text.size() > kMaxScenarioBytes) {
    if (why != nullptr) {
      *why = ReadError(path, "the scenario is longer than the 65533 bytes a scenario may have");
    }
    return 1;
  }
  g_Script.systemScriptText = std::move(text);
  return 0;
}

int StartScenario() {
  g_Script.systemError.Clear();
  StartScriptPrintAllowance();
  // The old state is closed first, so a failed start leaves no state.
  CloseSystemLua();
  lua_State* state = NewLuaState();
  if (state == nullptr) {
    SetLuaLoadError(g_Script.systemError, "not enough memory");
    return 1;
  }
  g_Script.luaPen.Reset();
  if (!PrepareLuaState(state, ScenarioLuaBuiltins(), g_Script.systemError) ||
      !RunLuaSource(state, g_Script.systemScriptText, kScenarioChunkName, g_Script.systemError)) {
    CloseLuaState(state);
    return 1;
  }
  g_Script.systemLua = state;
  return 0;
}

int CallSystemLua(const char* name) {
  if (g_Script.systemLua == nullptr) return 1;
  g_Script.systemTextLines.ClearAll();
  // OnInit unpauses the world, restarts the frame counter at -1 and unlocks every key before the
  // script runs.
  if (std::strcmp(name, "OnInit") == 0) {
    g_World.paused = 0;
    g_World.frameCounter = -1;
    for (KeyBinding& key : g_ModelTables.keys) key.locked = 0;
  }
  // The entry's outcome goes only to the system error; any running state gives 0.
  CallLuaEntry(g_Script.systemLua, name, g_Script.systemError);
  return 0;
}

void CloseSystemLua() {
  CloseLuaState(g_Script.systemLua);
  g_Script.systemLua = nullptr;
}
