#include "app/shell/shell_paths.h"

std::filesystem::path g_ExeDir;
std::filesystem::path g_ResourcesDir;
std::filesystem::path g_DataDir;
std::filesystem::path g_CurrentDir;
std::string g_ModelPath, g_ModelName;
std::string g_LandPath, g_LandName;
std::string g_ScenarioPath, g_ScenarioName;
