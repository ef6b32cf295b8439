#include "app/menus/log_commands.h"

#include "app/menus/log_game_files.h"
#include "model/game_file.h"
#include "model/log_replay.h"

void SetLogCommand(int command) { g_LogCommand = command; }

bool TakeRecordedFrames() {
  if (g_ReplayState == kReplayRecording) g_ReplayFrameCount = g_ReplayFrame;
  return g_ReplayFrameCount >= 1;
}

void EndLogReplay() { EndReplay(); }

bool SaveLogTo(const std::filesystem::path& path) { return SaveLogFile(path); }

bool LoadLogFrom(const std::filesystem::path& path, RenderDevice* device, std::string& error) {
  return LoadLogFile(path, device, error);
}

std::string ReadGameFile(const std::filesystem::path& path) { return LoadGameFile(path).value_or(std::string()); }
