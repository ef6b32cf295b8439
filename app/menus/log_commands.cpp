/*
 * These functions forward the menu's log commands to the replay state and to the log and game-file
 * code.
 */
#include "app/menus/log_commands.h"

#include "app/menus/log_game_files.h"
#include "model/game_file.h"
#include "model/log_replay.h"

void SetLogCommand(int command) { g_Replay.logCommand = command; }

bool TakeRecordedFrames() {
  // While recording, the count is frozen at the current frame. Otherwise the count left by the
  // last recording or loaded log stands.
  if (g_Replay.state == kReplayRecording) g_Replay.frameCount = g_Replay.frame;
  return g_Replay.frameCount >= 1;
}

void EndLogReplay() { EndReplay(); }

bool SaveLogTo(const std::filesystem::path& path, std::string& error) { return SaveLogFile(path, error); }

bool LoadLogFrom(const std::filesystem::path& path, RenderDevice* device, std::string& error) {
  return LoadLogFile(path, device, error);
}

std::string ReadGameFile(const std::filesystem::path& path) { return LoadGameFile(path).value_or(std::string()); }
