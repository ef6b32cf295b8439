// A settings file of a test's own for the application it builds, in the temporary folder and removed
// afterwards, so that the application never opens the user's settings file:
//   TestSettingsFile settings;  ...  SimServices{.settings = settings.store, .midi = ...}
#pragma once

#include <filesystem>
#include <string>

#include "platform/settings/settings_store.h"
#include "tests/support/scratch_path.h"

struct TestSettingsFile {
  static int Count() {
    static int made = 0;
    return made++;
  }
  // Declared first, so that the file goes after the store has written it for the last time.
  struct RemovedAfterwards {
    std::filesystem::path path;
    ~RemovedAfterwards() {
      std::error_code error;
      std::filesystem::remove(path, error);
    }
  } file{ScratchPath("settings_" + std::to_string(Count()) + ".ini")};
  SettingsStore store{file.path.string()};
};
