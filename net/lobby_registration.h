// The lobby record: in place of registering with a lobby program, the settings store keeps a record of
// the program (its name, application GUID, file, folder and working folder) that a lobby tool can read
// to start the simulator. Nothing in the simulator reacts to being started that way.
#pragma once

#include <filesystem>

class SettingsStore;

// The full path of the running program's file (empty when it cannot be found).
std::filesystem::path RunningProgramPath();

// Writes the record for the program at `programPath` (RunningProgramPath() for this program). A path
// without a folder writes nothing.
void RegisterLobbyApp(SettingsStore& store, const std::filesystem::path& programPath);
// Removes the record.
void UnregisterLobbyApp(SettingsStore& store);
