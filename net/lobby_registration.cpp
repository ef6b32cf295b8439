// The lobby record in the settings store.
#include "net/lobby_registration.h"

#include "platform/settings/settings_store.h"

namespace {
// The application GUID stored under the record's Guid key.
constexpr const char* kGuidText = "{81A83B95-073B-45B4-A567-810F97F99B77}";
// RegisterLobbyApp writes these keys by index and UnregisterLobbyApp removes every one, so both
// work on the same set.
constexpr const char* kKeys[] = {"Lobby/ApplicationName", "Lobby/Guid", "Lobby/File", "Lobby/Path",
                                 "Lobby/CurrentDirectory", "Lobby/CommandLine"};
}  // namespace

std::filesystem::path RunningProgramPath() {
  std::error_code error;
  // On Linux, /proc/self/exe links to the running program's file. Any error gives an empty path.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

void RegisterLobbyApp(SettingsStore& store, const std::filesystem::path& programPath) {
  // Returning before any write leaves no partial record.
  if (!programPath.has_parent_path() || !programPath.has_filename()) return;
  const std::string folder = programPath.parent_path().string();
  store.WriteText(kKeys[0], "Vantor");
  store.WriteText(kKeys[1], kGuidText);
  store.WriteText(kKeys[2], programPath.filename().string());
  store.WriteText(kKeys[3], folder);
  // The program's folder also serves as the working folder, and the command line is stored empty.
  store.WriteText(kKeys[4], folder);
  store.WriteText(kKeys[5], "");
  store.Sync();
}

void UnregisterLobbyApp(SettingsStore& store) {
  for (const char* key : kKeys) store.Remove(key);
  store.Sync();
}
