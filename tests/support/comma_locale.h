// The C locale switched to one that writes 1.5 as "1,5", for tests that numbers are read and written
// with a point whatever the locale says.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_path.h"

// The folder of the locale made for this process, if any; removed when the test is done with it.
inline std::filesystem::path& CommaLocaleFolder() {
  static std::filesystem::path folder;
  return folder;
}

// Switches to a comma-decimal locale, first making one in this process's scratch folder `scratch`
// when the system has none (a locale another process is still writing would not load). False when no
// such locale can be had.
inline bool UseCommaDecimalLocale(const std::string& scratch = "locales") {
  const char* kLocale = "de_DE.UTF-8";
  if (std::setlocale(LC_ALL, kLocale) == nullptr) {
    const std::string dir = ScratchPath(scratch).string();
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    CommaLocaleFolder() = dir;
    if (std::system(command.c_str()) == 0) setenv("LOCPATH", dir.c_str(), 1);
  }
  return std::setlocale(LC_ALL, kLocale) != nullptr;
}

// Back to "C" however the test ends, a failed assertion included.
struct RestoreCLocale {
  RestoreCLocale() = default;
  RestoreCLocale(const RestoreCLocale&) = delete;
  RestoreCLocale& operator=(const RestoreCLocale&) = delete;
  ~RestoreCLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    if (!CommaLocaleFolder().empty()) {
      std::error_code error;
      std::filesystem::remove_all(CommaLocaleFolder(), error);
      CommaLocaleFolder().clear();
    }
  }
};
