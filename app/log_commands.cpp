// Until the log and game-file code is part of the program, recording has nothing to save, logs and
// game files do not load, and the commands change nothing.
#include "app/log_commands.h"

void SetLogCommand(int) {}
bool TakeRecordedFrames() { return false; }
void EndLogReplay() {}
bool SaveLogTo(const std::filesystem::path&) { return false; }
bool LoadLogFrom(const std::filesystem::path&, RenderDevice*, std::string&) { return false; }
std::string ReadGameFile(const std::filesystem::path&) { return {}; }
