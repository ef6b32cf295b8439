// Logs, replay and game courses as the application runs them.
#include "app/menus/log_game_files.h"

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "platform/media/picture_budget.h"
#include "app/scene/scene_placement.h"
#include "app/menus/menu_host.h"
#include "app/menus/regulation_menu.h"
#include "app/paths/program_paths.h"
#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_file.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "script/lua/lua_model_host.h"

void LogAndCourseFrames::RunCourseCheckpoints() {
  if (RunCourseCheckpointsOfFrame()) ApplyRegulation(app_);
}

float LogAndCourseFrames::CourseStartHeading(std::int32_t course) { return ::CourseStartHeading(course); }

void LogAndCourseFrames::RunLogCommand() {
  if (RunLogCommandOfFrame()) ApplyRegulation(app_);
}

void LogAndCourseFrames::EndReplay() { ::EndReplay(); }

std::int32_t LogAndCourseFrames::RecordOrReplayKey(int key, std::int32_t live) { return ReplayKeyInput(key, live); }

void LogAndCourseFrames::AdvanceReplay() { AdvanceReplayFrame(); }

bool RunCourseCheckpointsOfFrame() {
  // With no model or an empty first chip slot, no checkpoints run and the regulation is not
  // refreshed.
  if (g_ModelTables.chipCount <= 0 || g_ModelTables.chips[0] == nullptr) return false;
  // The second argument tells the course code whether a recording or a playback is under way.
  return RunCourseCheckpoints(g_ModelTables.chips[0]->position, g_Replay.state != kReplayIdle, g_Regulation);
}

bool RunLogCommandOfFrame() {
  std::int32_t viewTarget = g_Camera.viewTarget;
  const bool restored = RunLogCommand(viewTarget);
  // The view target comes from a file when the recording was loaded: only a chip of the model is taken.
  g_Camera.viewTarget = viewTarget >= 0 && viewTarget < g_ModelTables.chipCount ? viewTarget : 0;
  return restored;
}

float CourseStartHeading(int course) {
  // Course indices run from 1 to kMaxCourses. start[3] is read as the heading; its other entries
  // are not used here.
  if (course <= 0 || course > kMaxCourses) return 0.0f;
  return g_Course.gameCourses[course].start[3];
}

bool SaveLogFile(const std::filesystem::path& path, std::string& error) {
  return SaveLog(path, g_ProgramPaths.modelPath, g_ProgramPaths.modelName, g_ProgramPaths.landName, error);
}

// This overload is for callers that do not need the reason, so the error text is discarded.
bool SaveLogFile(const std::filesystem::path& path) {
  std::string error;
  return SaveLogFile(path, error);
}

bool LoadLogFile(const std::filesystem::path& path, RenderDevice* device, std::string& error) {
  ScriptModelLuaHost lua;
  // The Lua host lives only for this load. A log that fails to load returns before any path
  // changes, so the current model names stay.
  if (!LoadLog(path, g_ProgramPaths.dataDir, lua)) return false;
  // The log's model is now the current model, stored under kLogModelFileName in the Data folder.
  g_ProgramPaths.modelPath = (g_ProgramPaths.dataDir / kLogModelFileName).string();
  g_ProgramPaths.modelName = kLogModelFileName;
  // The land is reloaded only when the log names one that differs from the current land name. An
  // empty name keeps the current land.
  if (!g_Replay.logLandName.empty() && g_Replay.logLandName != g_ProgramPaths.landName) {
    const std::filesystem::path land = LogLandPath(g_Replay.logLandName, g_ProgramPaths.resourcesDir, g_ProgramPaths.dataDir);
    // A land that fails to load leaves the land paths unchanged and puts its reason in error. The
    // log still counts as loaded and plays.
    if (LoadLandMesh(g_World, g_ProgramPictures, land, error, device)) {  // the drawn copy follows in the same load
      g_ProgramPaths.landPath = land.string();
      g_ProgramPaths.landName = g_Replay.logLandName;
    }
  }
  // Play is only requested here; the next frame's log command starts the playback.
  g_Replay.logCommand = kLogCommandPlay;
  return true;
}
