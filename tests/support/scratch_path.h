// Names for tests' scratch files and folders under the system's temporary folder. Each name carries
// the process id: every test runs in a process of its own while its whole program may run at the
// same time, and the two must not share, overwrite or delete each other's files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ScratchPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("vantor_" + std::to_string(::getpid()) + "_" + name);
}
