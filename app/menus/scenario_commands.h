// What the menu's scenario requests ask of the scenario's script host. Main thread only.
#pragma once

#include <filesystem>

// Reads the scenario file and starts it; a file that does not load leaves the previous scenario text,
// which is started again. False when the file could not be read.
bool OpenScenarioFile(const std::filesystem::path& file);
