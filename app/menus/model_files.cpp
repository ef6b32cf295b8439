/*
 * Opens and rebuilds models from files and shows the model reader's errors in message boxes.
 * RebuildModel checks the file first, then builds it with a fresh Lua host, and builds the last
 * good model text again when the new build has no chips. OpenModelFile wraps RebuildModel: it sets
 * the new path and name, puts the old ones back on failure, and on success places the model and
 * rebuilds the scene. Files that arrive while a modal box is open go into menus_.pendingLoads, and
 * LoadWaitingFiles loads them at the next frame.
 */
#include "app/menus/model_files.h"

#include <cstdio>

#include "app/menus/log_game_files.h"
#include "app/menus/menu_state.h"
#include "app/scene/scene_placement.h"
#include "app/paths/program_paths.h"
#include "base/bounded_file.h"
#include "model/model_chips.h"
#include "model/model_error.h"
#include "model/model_reader.h"
#include "physics/chip.h"
#include "platform/ui/ui.h"
#include "script/lua/lua_model_host.h"
#include "script/seam/script_frame_output.h"

std::string ReadModelText(const std::string& path) {
  std::string text;
  // Any status other than kOk gives an empty string, the same as an empty file.
  if (ReadFileBounded(path, kMaxModelFileBytes, text) != FileRead::kOk) return {};
  return text;
}

int ModelFiles::RebuildModel(const std::string& path) {
  // The line counter is reset so that an error's line number refers to this read.
  g_ModelTables.line = 0;
  const std::string text = ReadModelText(path);
  // When there is no text, the check pass goes by path instead.
  const int check = text.empty() ? LoadModelFile(path.c_str(), true) : LoadModelText(text, true);
  if (check != kModelOk) return check;
  ScriptModelLuaHost lua;
  LoadModelText(text, false, lua);
  if (g_ModelTables.chipCount <= 0) {
    // Nothing to stand on the land, follow or draw: the model before comes back.
    if (!menus_.modelText.empty()) LoadModelText(menus_.modelText, false, lua);
    g_ModelTables.line = 0;
    return kModelNoCore;
  }
  // Only a text that built chips becomes the text to fall back to.
  menus_.modelText = text;
  return kModelOk;
}

int ModelFiles::OpenModelFile(const std::string& path) {
  // Model 0's x and z are read before the build changes the tables, and they place the new model.
  const float x = g_ModelTables.chipCount > 0 && g_ModelTables.chips[0] != nullptr ? g_ModelTables.chips[0]->position.x : 0.0f;
  const float z = g_ModelTables.chipCount > 0 && g_ModelTables.chips[0] != nullptr ? g_ModelTables.chips[0]->position.z : 0.0f;
  // Saved so that a refused file leaves the path and name as they were.
  const std::string before[] = {g_ProgramPaths.modelPath, g_ProgramPaths.modelName};
  const std::filesystem::path file(path);
  // The file name is the chunk name of the model's Lua script, so it is set before the build.
  g_ProgramPaths.modelPath = path;
  g_ProgramPaths.modelName = file.filename().string();
  const int code = RebuildModel(path);
  if (code != kModelOk) {
    g_ProgramPaths.modelPath = before[0];
    g_ProgramPaths.modelName = before[1];
    return code;
  }
  g_ProgramPaths.currentDir = file.parent_path();
  StartScriptPrintAllowance();
  PlaceProgramModels(x, z, 0.0f);
  InitProgramScene(0.0f, 1);
  return kModelOk;
}

void ModelFiles::ShowModelError(int code) {
  ui_.ShowMessage(GetModelErrorText(code, g_ModelTables.line), "", MessageIcon::Error);
}

void ModelFiles::QueueModelLoad(const std::string& path) { menus_.pendingLoads.Add(path); }

void ModelFiles::LoadModelFiles(const std::vector<std::string>& files) {
  // Inside a modal loop nothing is opened, and the files queue in their order.
  if (ui_.ModalDepth() > 0) {
    for (const std::string& file : files) menus_.pendingLoads.Add(file);
    return;
  }
  for (const std::string& file : files) {
    const int code = OpenModelFile(file);
    if (code != kModelOk) ShowModelError(code);
  }
}

void ModelFiles::LoadWaitingFiles() {
  LoadQueue& waiting = menus_.pendingLoads;
  if (waiting.refused != 0) {
    // The refused count is reported once, then reset.
    std::fputs(LoadQueueNote(waiting.refused).c_str(), stderr);
    waiting.refused = 0;
  }
  if (!waiting.empty()) LoadModelFiles(waiting.Take());
}

HResult ModelFiles::SaveLog(const std::filesystem::path& path) { return SaveLogFile(path) ? kOk : kFail; }

HResult ModelFiles::LoadLog(const std::filesystem::path& path, RenderDevice* device) {
  std::string error;  // a land that does not load keeps the current one; the log still plays
  return LoadLogFile(path, device, error) ? kOk : kFail;
}
