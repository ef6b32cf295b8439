// Runs a shell command (xdotool and the like) and returns what it wrote to its standard output.
#pragma once

#include <cstdio>
#include <string>

inline std::string Shell(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}
