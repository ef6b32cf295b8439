// The program's folders and its current files, set by start-up and by the menus' file requests and read
// wherever a file is opened or named. A library of its own below the application object, so that the
// script bridge, the scene placement and the dialogs read them without reaching the application.
#pragma once

#include <filesystem>
#include <string>

struct ProgramPaths {
  // The program's folders: the base, its Resources and Data subfolders, and the working folder.
  std::filesystem::path exeDir;
  std::filesystem::path resourcesDir;
  std::filesystem::path dataDir;
  std::filesystem::path currentDir;
  // Path and file name of the current model, land and scenario.
  std::string modelPath, modelName;
  std::string landPath, landName;
  std::string scenarioPath, scenarioName;

  // Every folder and file name empty, as before start-up sets them.
  void Reset();
};

// The program's paths.
extern ProgramPaths g_ProgramPaths;
