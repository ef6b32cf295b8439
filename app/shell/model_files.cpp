// CSimApplication's model file operations for the menus, drops and the load channel.
#include "app/shell/model_files.h"

#include <filesystem>

#include "app/menus/menu_shell.h"
#include "base/bounded_file.h"
#include "app/scene/scene_placement.h"
#include "app/shell/sim_application.h"
#include "model/model_chips.h"
#include "model/model_error.h"
#include "model/model_reader.h"
#include "physics/chip.h"

std::string ReadModelText(const std::string& path) {
  std::string text;
  if (ReadFileBounded(path, kMaxModelFileBytes, text) != FileRead::kOk) return {};
  return text;
}

int CSimApplication::RebuildModel(const std::string& path) {
  g_ModelLine = 0;
  const std::string text = ReadModelText(path);
  const int check = text.empty() ? LoadModelFile(path.c_str(), true) : LoadModelText(text, true);
  if (check != kModelOk) return check;
  LoadModelText(text, false);
  if (g_ChipCount <= 0) {
    // Nothing to stand on the land, follow or draw: the model before comes back.
    if (!menuShell_->modelText.empty()) LoadModelText(menuShell_->modelText, false);
    g_ModelLine = 0;
    return kModelNoCore;
  }
  menuShell_->modelText = text;
  return kModelOk;
}

int CSimApplication::OpenModelFile(const std::string& path) {
  const float x = g_ChipCount > 0 && g_Chips[0] != nullptr ? g_Chips[0]->position.x : 0.0f;
  const float z = g_ChipCount > 0 && g_Chips[0] != nullptr ? g_Chips[0]->position.z : 0.0f;
  const std::string before[] = {g_ModelPath, g_ModelName};
  const std::filesystem::path file(path);
  // The file name is the chunk name of the model's Lua script, so it is set before the build.
  g_ModelPath = path;
  g_ModelName = file.filename().string();
  const int code = RebuildModel(path);
  if (code != kModelOk) {
    g_ModelPath = before[0];
    g_ModelName = before[1];
    return code;
  }
  g_CurrentDir = file.parent_path();
  PlaceModels(x, z, 0.0f);
  InitScene(0.0f, 1);
  return kModelOk;
}

void CSimApplication::ShowModelError(int code) {
  GetUi().ShowMessage(GetModelErrorText(code, g_ModelLine), "", MessageIcon::Error);
}

void CSimApplication::QueueModelLoad(const std::string& path) { menuShell_->pendingLoads.Add(path); }

void CSimApplication::LoadModelFiles(const std::vector<std::string>& files) {
  if (GetUi().ModalDepth() > 0) {
    for (const std::string& file : files) menuShell_->pendingLoads.Add(file);
    return;
  }
  for (const std::string& file : files) {
    const int code = OpenModelFile(file);
    if (code != kModelOk) ShowModelError(code);
  }
}
