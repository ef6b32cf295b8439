// The whole generated Resources folder as file names and bytes, and writing it out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assets {

struct ResourceFile {
  std::string name;
  std::string bytes;
};

// Every generated file: the meshes and the sky, "Land.x", the textures, the HUD pictures, the splash
// and icon, and "System.vts". The same build always gives the same bytes.
std::vector<ResourceFile> BuildResourceSet();

// The start scenario: valid Lua 5.1 with the four entry functions, which do nothing.
std::string StartScenarioText();

// Writes the file unless it already holds exactly these bytes (so that an unchanged folder keeps its
// times and dependants do not rebuild). Returns true when it wrote. Throws on an I/O failure.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes);

// Makes <binDir>/Resources with every generated file and an empty <binDir>/Data, and copies the start
// model into Resources when a path is given. Returns the number of files written.
int WriteResourceFolders(const std::filesystem::path& binDir, const std::filesystem::path& startModel);

}  // namespace assets
