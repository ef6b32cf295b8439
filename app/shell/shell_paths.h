// The program's folders and its current files, set by start-up and by the menus' file requests and read
// wherever a file is opened or named. A library of its own below the application object, so that the
// script bridge, the scene placement and the dialogs read them without reaching the application.
#pragma once

#include <filesystem>
#include <string>

struct ShellPaths {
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

// The program's paths, and the names the rest of the program knows them by.
extern ShellPaths g_ShellPaths;
inline constinit std::filesystem::path& g_ExeDir = g_ShellPaths.exeDir;
inline constinit std::filesystem::path& g_ResourcesDir = g_ShellPaths.resourcesDir;
inline constinit std::filesystem::path& g_DataDir = g_ShellPaths.dataDir;
inline constinit std::filesystem::path& g_CurrentDir = g_ShellPaths.currentDir;
inline constinit std::string& g_ModelPath = g_ShellPaths.modelPath;
inline constinit std::string& g_ModelName = g_ShellPaths.modelName;
inline constinit std::string& g_LandPath = g_ShellPaths.landPath;
inline constinit std::string& g_LandName = g_ShellPaths.landName;
inline constinit std::string& g_ScenarioPath = g_ShellPaths.scenarioPath;
inline constinit std::string& g_ScenarioName = g_ShellPaths.scenarioName;
