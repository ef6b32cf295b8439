// The program's folders and its current files, set by start-up and by the menus' file requests and read
// wherever a file is opened or named. A library of its own below the application object, so that the
// script bridge, the scene placement and the dialogs read them without reaching the application.
#pragma once

#include <filesystem>
#include <string>

// The program's folders: the base, its Resources and Data subfolders, and the working folder.
extern std::filesystem::path g_ExeDir;
extern std::filesystem::path g_ResourcesDir;
extern std::filesystem::path g_DataDir;
extern std::filesystem::path g_CurrentDir;
// Path and file name of the current model, land and scenario.
extern std::string g_ModelPath, g_ModelName;
extern std::string g_LandPath, g_LandName;
extern std::string g_ScenarioPath, g_ScenarioName;
