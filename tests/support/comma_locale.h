// The C locale switched to one that writes 1.5 as "1,5", for tests that numbers are read and written
// with a point whatever the locale says.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

// Switches to a comma-decimal locale, first making one in the scratch folder `scratch` (below the
// test temp folder) when the system has none. False when no such locale can be had.
inline bool UseCommaDecimalLocale(const std::string& scratch = "vantor_locales") {
  const char* kLocale = "de_DE.UTF-8";
  if (std::setlocale(LC_ALL, kLocale) == nullptr) {
    const std::string dir = ::testing::TempDir() + scratch;
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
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
  }
};
