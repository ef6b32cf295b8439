// Scenario built-ins on files and the land: reloading and saving the model, loading a land by name,
// and the land's height. Names are plain names resolved inside the folders the program names.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/matrix4.h"
#include "base/printable_text.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_writer.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/scenario_builtins_file_names.h"
#include "script/builtins/scenario_builtins_functions.h"
#include "script/lua/lua_model_host.h"
#include "script/seam/script_frame_output.h"
#include "script/seam/script_services.h"

namespace fs = std::filesystem;

namespace {
// Height below which a placed model is put back at 0 (no land under the origin).
constexpr float kNoLandBelow = -100000.0f;
// The start of the downward ray of _GETY.
constexpr float kRayTop = 100000.0f;

// The first of the three folders that holds the land file, searched below each.
std::optional<fs::path> FindLand(const ScriptFolders& folders, std::string_view name) {
  for (const fs::path* folder : {&folders.currentDir, &folders.dataDir, &folders.resourcesDir})
    if (auto found = SearchFile(*folder, name)) return found;
  return std::nullopt;
}

// Stands model 0 above the new land at the origin, level, high enough to clear it.
void PlaceOnNewLand() {
  if (g_ModelTables.chipCount <= 0 || !g_ModelTables.chips[0]) return;  // no model: the land loads alone
  Chip& core = *g_ModelTables.chips[0];
  const float height = g_World.landMesh ? g_World.landMesh->TopHeight(0.0f, 0.0f) : kNoLandHeight;
  core.UpdateTreeMass();
  core.position = Vector3(0.0f, height + 2.0f * (core.treeRadius + 1.0f), 0.0f);
  core.rotation = Matrix4::Identity();
  g_World.InitChipTree(&core, &core);
  // No land under the origin: the model stands at height 0 instead, its whole tree with it (moving the
  // core alone would tear it from its chips).
  if (core.position.y <= kNoLandBelow) core.TranslateTree(Vector3(0.0f, -core.position.y, 0.0f));
}
}  // namespace

void ScenarioReload(ScenarioCall& call) {
  const bool hadModel = g_ModelTables.chipCount > 0 && g_ModelTables.chips[0];
  const float x = hadModel ? g_ModelTables.chips[0]->position.x : 0.0f;
  const float z = hadModel ? g_ModelTables.chips[0]->position.z : 0.0f;
  const std::string path = call.services ? call.services->Folders().modelPath : std::string();
  // Read twice (checked, then built), each chip built once.
  call.work = 2 * BuiltinFileBytes(path) * kBuiltinStepsPerFileByte;
  int result = LoadModelFile(path.c_str(), true);
  if (result != 0) {
    call.Return(result);
    return;
  }
  ScriptModelLuaHost lua;
  LoadModelFile(path.c_str(), false, lua);
  call.work += g_ModelTables.chipCount * kBuiltinStepsPerChipBuilt;
  if (g_ModelTables.chipCount <= 0) result = -1;
  if (call.services && call.services->LandLoaded() && g_ModelTables.chipCount > 0) call.services->PlaceModels(x, z, 0.0f);
  call.Return(result);
}

void ScenarioSave(ScenarioCall& call) {
  // Only a plain name, written into the current folder, and only the frame's first few files; anything
  // else writes nothing. The result is 0 either way: the script learns nothing of the file system. A file
  // that cannot be written is told to the user on stderr.
  const auto name = call.Text(0);
  if (name && IsPlainFileName(*name) && call.services) {
    const fs::path folder = call.services->Folders().currentDir;
    const fs::path path = folder / std::string(*name);
    if (!folder.empty() && TakeScriptFileWrite()) {
      call.work = kBuiltinStepsPerFileWrite + g_ModelTables.chipCount * kBuiltinStepsPerChip;
      if (SaveModelFile(path.c_str()) != 0)
        std::fprintf(stderr, "_SAVE: cannot write %s\n", PrintableText(path.string()).c_str());
    }
  }
  call.Return(0);
}

void ScenarioLoadLand(ScenarioCall& call) {
  const auto name = call.Text(0);
  if (!name || !call.services) {
    call.Return(0);
    return;
  }
  const ScriptFolders folders = call.services->Folders();
  if (*name == folders.landName) {
    g_World.frameCounter = -1;
    call.Return(0);
    return;
  }
  const std::optional<fs::path> file = FindLand(folders, *name);  // none also for a name that is not plain
  if (!file) {
    call.Return(0);
    return;
  }
  // The pictures may take what the script has left once the load's hand-over and the file are paid
  // for: a land whose pictures it cannot pay for is refused before they are decoded. A load that fails
  // is charged what it read and decoded all the same.
  const std::int64_t fileSteps = kBuiltinStepsPerLandLoad + BuiltinFileBytes(*file) * kBuiltinStepsPerFileByte;
  const std::int64_t pictureSteps = std::max<std::int64_t>(call.stepsLeft - fileSteps, 0);
  const ScriptLandLoad load =
      call.services->LoadLand(*file, std::string(*name), pictureSteps / kBuiltinStepsPerPicturePixel);
  call.work = fileSteps + load.picturePixels * kBuiltinStepsPerPicturePixel;
  if (load.code == 0) PlaceOnNewLand();
  g_World.frameCounter = -1;
  call.Return(load.code);
}

void ScenarioGetY(ScenarioCall& call) {
  if (!call.services) {
    call.Return(-kRayTop);
    return;
  }
  const Vector3 down(0.0f, -1.0f, 0.0f);
  const float x = call.Float(0);
  const float z = call.Float(1);
  float top = kRayTop;
  float distance = call.services->LandRay(Vector3(x, top, z), down);
  if (distance == kScriptLandRayMiss) {
    // The miss value is also the distance to a face at height 0; a ray from one metre higher tells
    // the two apart.
    top += 1.0f;
    distance = call.services->LandRay(Vector3(x, top, z), down);
  }
  call.Return(distance == kScriptLandRayMiss ? -kRayTop : top - distance);
}
