/*
 * Carries out, during the frame update, the requests that menu commands left in InputState and
 * g_CommandRequests. The file requests share RunFileRequest, which clears input and hands its flag
 * to RunDialogRequest for the pause and the full-screen switch. It opens each file dialog in the
 * remembered current folder. PerformMenuRequests works through its requests in a fixed order and
 * returns true as soon as one cannot leave full screen, which leaves the later requests' flags for
 * another frame. Loads and reloads rebuild the scene through InitProgramScene, and a successful
 * file choice usually makes the chosen file's folder current for the next dialog.
 */
#include "app/menus/menu_requests.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "app/frame/dialog_request.h"
#include "app/frame/frame_state.h"
#include "app/scene/land_loader.h"
#include "platform/media/picture_budget.h"
#include "app/menus/log_commands.h"
#include "app/menus/menu_host.h"
#include "app/menus/menu_state.h"
#include "app/menus/model_files.h"
#include "app/menus/scenario_commands.h"
#include "app/scene/scene_placement.h"
#include "app/menus/command_requests.h"
#include "app/paths/program_paths.h"
#include "assets/resource_names.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_file.h"
#include "model/log_replay.h"
#include "model/model_reset.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "platform/input/input_state.h"
#include "platform/ui/ui.h"

namespace {

// Below this a land height counts as no land under the point.
constexpr float kNoLandHeight = -9000.0f;

using Filters = std::vector<std::pair<std::string, std::string>>;

// The Save Log dialog's title, also the caption of its failure box.
constexpr const char* kSaveLogTitle = "Save Log";

// Gives 0 when there is no model. It is read before a reload or a scenario change so that the
// rebuilt scene keeps model 0's heading.
float HeadingOfModel0() { return g_ModelTables.chipCount > 0 && g_ModelTables.chips[0] != nullptr ? ModelHeading(*g_ModelTables.chips[0]) : 0.0f; }

void ChangeToCurrentFolder() {
  std::error_code error;
  std::filesystem::current_path(g_ProgramPaths.currentDir, error);
  // When the remembered folder cannot be made current, the data folder is remembered instead; this
  // call does not change to it.
  if (error) g_ProgramPaths.currentDir = g_ProgramPaths.dataDir;
}

void ClearInputForRequest(MenuHost& app) {
  app.ClearInput();
  // Besides clearing input now, this leaves inputClearPending set in the frame state for the frame
  // update.
  g_Frame.inputClearPending = 1;
}

// The frame shared by the requests with a file dialog. `work` runs on OK with the chosen file. False
// when full screen could not be left (the pause is ended all the same).
bool RunFileRequest(MenuHost& app, std::int32_t& flag, FileDialogRequest dialog,
                    const std::function<void(const std::filesystem::path&)>& work) {
  ClearInputForRequest(app);
  // A cancelled file dialog runs nothing but still gives true; only a failure to leave full screen
  // gives false.
  return RunDialogRequest(app, flag, [&] {
           ChangeToCurrentFolder();
           // The dialog opens in the folder just made current, or in the data folder after a
           // fallback.
           dialog.folder = g_ProgramPaths.currentDir;
           if (const std::optional<std::filesystem::path> file = app.GetUi().ChooseFile(dialog)) work(*file);
         }) == kOk;
}

void StandModelsOnNewLand() {
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    Chip* core = g_ModelTables.chips[i];
    if (core == nullptr || core->type != ChipType::kCore) continue;
    // Each core is placed above the land's top at the origin, not at its former x and z.
    float y = g_World.landMesh != nullptr ? g_World.landMesh->TopHeight(0.0f, 0.0f) : 0.0f;
    // A height below kNoLandHeight means no land under the origin, so the core stands on height 0.
    if (y < kNoLandHeight) y = 0.0f;
    core->UpdateTreeMass();
    // The core is raised by twice its tree radius above the land top. For example, a top of 1 and
    // a radius of 0.5 put it at y = 2.
    core->position = Vector3(0.0f, y + 2.0f * core->treeRadius, 0.0f);
    core->UpdateTreeMass();
    g_World.InitChipTree(core, core);
  }
  // After a land change, breaking is held off for the grace frames (breakable is set to 0), and
  // course progress and any replay are reset.
  g_ModelTables.breakGraceFrames = kBreakGraceFrames;
  g_World.breakable = 0;
  g_Course.currentCourse = 0;
  g_Replay.frame = 0;
  g_Replay.frameCount = 0;
}

// Loads a land file and records it as the current land; a land that does not load leaves the current
// one and is reported.
bool OpenLand(MenuHost& app, const std::filesystem::path& file) {
  std::string error;
  if (!LoadLandMesh(g_World, g_ProgramPictures, file, error)) {
    // An empty error text from the loader still gets a box.
    app.GetUi().ShowMessage(error.empty() ? "Error  " : error, "", MessageIcon::Error);
    return false;
  }
  // Only a land that loaded becomes current. landName is the bare file name that Open Game
  // compares against.
  g_ProgramPaths.landPath = file.string();
  g_ProgramPaths.landName = file.filename().string();
  return true;
}

void ReloadChips(MenuHost& app, ModelFiles& models, InputState& input) {
  // Model 0's heading, x and z are read before the rebuild, so the reloaded model stands where the
  // old one stood and faces the same way.
  const float heading = HeadingOfModel0();
  ClearInputForRequest(app);
  EndLogReplay();
  // The flag is cleared here because this request has no dialog and does not leave full screen.
  input.requestReloadChips = 0;
  app.Pause(1);
  const float x = g_ModelTables.chipCount > 0 ? g_ModelTables.chips[0]->position.x : 0.0f;
  const float z = g_ModelTables.chipCount > 0 ? g_ModelTables.chips[0]->position.z : 0.0f;
  // On failure the old model is kept and only the error is shown.
  const int code = models.RebuildModel(g_ProgramPaths.modelPath);
  if (code != kModelOk) {
    models.ShowModelError(code);
  } else {
    PlaceProgramModels(x, z, heading);
    InitProgramScene(heading, 1);
  }
  // Also after a refused file: the pause always ends.
  app.Pause(0);
}

}  // namespace

bool PerformMenuRequests(MenuHost& app, ModelFiles& models, InputState& input) {
  // Files that waited for a modal box to close are loaded first, before any new dialog can open.
  models.LoadWaitingFiles();
  if (input.requestConfigDisplay != 0) {
    input.requestConfigDisplay = 0;
    app.Pause(1);
    // The device dialog runs inside its own pause and does not leave full screen here.
    app.ChooseNewDevice();
    app.Pause(0);
  }
  if (input.requestOpenChips != 0) {
    const bool ok = RunFileRequest(app, input.requestOpenChips,
                                   {"Open Chips-Data", Filters{{"Text(*.txt or *.vtd)", "*.txt;*.vtd"}, {"All files(*.*)", "*.*"}}, "txt;VTD", {}},
                                   [&](const std::filesystem::path& file) {
                                     const int code = models.OpenModelFile(file.string());
                                     if (code != kModelOk) models.ShowModelError(code);
                                   });
    // Full screen could not be left: the frame ends, and the requests below keep their flags.
    if (!ok) return true;
  }
  if (input.requestReloadChips != 0) ReloadChips(app, models, input);
  if (input.requestOpenLand != 0) {
    const bool ok = RunFileRequest(app, input.requestOpenLand,
                                   {"Open Land-Data", Filters{{"Data(*.x)", "*.x"}, {"All files(*.*)", "*.*"}}, "x", {}},
                                   [&](const std::filesystem::path& file) {
                                     // The folder is remembered before loading, so it is kept even
                                     // when the land fails to load.
                                     g_ProgramPaths.currentDir = file.parent_path();
                                     if (OpenLand(app, file)) StandModelsOnNewLand();
                                   });
    if (!ok) return true;
  }
  if (input.requestOpenGame != 0) {
    const bool ok = RunFileRequest(
        app, input.requestOpenGame, {"Open Game-Data", Filters{{"Game-Data(*.vtg)", "*.vtg"}, {"All files(*.*)", "*.*"}}, "vtg", {}},
        [&](const std::filesystem::path& file) {
          g_ProgramPaths.currentDir = file.parent_path();
          // An empty land name means the game names no land, and the current land stays.
          const std::string land = ReadGameFile(file);
          // The game's land is a plain name, found as a log's land is. It is loaded, so that the land
          // recorded as current is the one on screen; one that does not load leaves the current land.
          if (!land.empty() && land != g_ProgramPaths.landName) OpenLand(app, LogLandPath(land, g_ProgramPaths.resourcesDir, g_ProgramPaths.dataDir));
          // The scene is rebuilt with heading 0, and course 1 starts again from its first
          // checkpoint.
          InitProgramScene(0.0f, 0);
          g_Course.currentCourse = 1;
          g_Course.nextCheckpoint = 0;
        });
    if (!ok) return true;
  }
  if (input.requestCloseScenario != 0) {
    // Closing a scenario loads the start scenario from the resources folder and keeps model 0's
    // heading.
    const float heading = HeadingOfModel0();
    ClearInputForRequest(app);
    input.requestCloseScenario = 0;
    OpenScenarioFile(g_ProgramPaths.resourcesDir / assets::kStartScenarioFileName);
    InitProgramScene(heading, 1);
  }
  if (input.requestOpenScenario != 0) {
    // The heading is read before the dialog, so the scene is rebuilt facing as model 0 did before
    // the scenario loaded.
    const float heading = HeadingOfModel0();
    const bool ok = RunFileRequest(
        app, input.requestOpenScenario,
        {"Open Scenario-Data", Filters{{"Scenario-Data(*.vts)", "*.vts"}, {"All files(*.*)", "*.*"}}, "vts", {}},
        [&](const std::filesystem::path& file) {
          OpenScenarioFile(file);
          // Unlike Open Land and Open Game, here the folder is remembered only after the scenario
          // has been opened.
          g_ProgramPaths.currentDir = file.parent_path();
          InitProgramScene(heading, 0);
        });
    if (!ok) return true;
  }
  if (input.requestSaveLog != 0) {
    FileDialogRequest dialog{kSaveLogTitle, Filters{{"Logdata(*.vtl)", "*.vtl"}, {"All files(*.*)", "*.*"}}, "vtl", {}};
    dialog.save = true;
    const bool ok = RunFileRequest(app, input.requestSaveLog, dialog, [&](const std::filesystem::path& file) {
      g_ProgramPaths.currentDir = file.parent_path();
      std::string error;
      // A failed write shows the path and the reason, with the dialog's title as caption.
      if (!SaveLogTo(file, error)) app.GetUi().ShowMessage(file.string() + ": " + error, kSaveLogTitle, MessageIcon::Error);
    });
    if (!ok) return true;
  }
  // False lets the frame go on.
  return false;
}

// Does the pause and full-screen steps itself, with ResetDevice between the file dialog and the
// end of the pause.
bool PerformLoadLogRequest(MenuHost& app, InputState& input) {
  if (input.requestLoadLog == 0) return false;
  ClearInputForRequest(app);
  // Any replay is stopped before a new log can replace it.
  EndLogReplay();
  input.requestLoadLog = 0;
  app.Pause(1);
  bool wasFullScreen = false;
  // When full screen cannot be left, the pause ends and the frame still ends. The request is
  // dropped, since its flag was cleared above.
  if (!LeaveFullScreen(app, wasFullScreen)) {
    app.Pause(0);
    return true;
  }
  ChangeToCurrentFolder();
  const FileDialogRequest dialog{"Open Log-Data", Filters{{"Logdata(*.vtl)", "*.vtl"}, {"All files(*.*)", "*.*"}}, "vtl",
                                 g_ProgramPaths.currentDir};
  if (const std::optional<std::filesystem::path> file = app.GetUi().ChooseFile(dialog)) {
    g_ProgramPaths.currentDir = file->parent_path();
    std::string error;
    // A failed load shows a plain error box. A load that succeeded but reported an error text
    // shows that text.
    if (!LoadLogFrom(*file, app.Device(), error)) {
      app.GetUi().ShowMessage("Error  ", "", MessageIcon::Error);
    } else if (!error.empty()) {
      app.GetUi().ShowMessage(error, "", MessageIcon::Error);
    }
  }
  // The device is reset whether or not a file was chosen or loaded.
  app.ResetDevice();
  app.Pause(0);
  ReturnToFullScreen(app, wasFullScreen);
  return true;
}

HResult PerformDialogRequests(MenuHost& app) {
  MenuState& menus = app.Menus();
  if (g_CommandRequests.modelDataRequest != 0) {
    // A Model-Data request that fails returns at once, leaving any Setting request for a later
    // call.
    const HResult result = RunDialogRequest(app, g_CommandRequests.modelDataRequest, [&] { menus.modelData.Open(); });
    if (result != kOk) return result;
  }
  if (g_CommandRequests.settingRequest != 0) {
    // Setting is the last request, so its result is returned as it is.
    return RunDialogRequest(app, g_CommandRequests.settingRequest,
                            [&] { menus.setting.Open(app.GetUi(), app.Settings()); });
  }
  return kOk;
}
