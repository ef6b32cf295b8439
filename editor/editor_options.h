// The editor's one option, the brace style of the export, and the settings file "vte.ini" that keeps
// it: section OPTION, key CODESTYLE. The file lives in the program's folder, or in the user's
// config folder when the program's folder cannot be written.
#pragma once

#include <string>
#include <string_view>

namespace vte {

inline constexpr const char* kSettingsFileName = "vte.ini";

// The style a CODESTYLE text means: compared as a number with 1 and 2; any other text is style 1,
// the style the options dialog shows for it (the export has no third layout).
int CodeStyleFromText(std::string_view text);

// Where the settings file is: "<programDir>/vte.ini" when that can be written, else "vte.ini" in
// configDir (the user's config folder for the program).
std::string SettingsFilePath(const std::string& programDir, const std::string& configDir);
// The user's config folder for the editor (~/.config/Vantor3D).
std::string UserConfigFolder();

// The style kept in the file; style 1 when there is no file or key.
int ReadCodeStyle(const std::string& iniPath);
// Writes CODESTYLE; false when the file cannot be written.
bool WriteCodeStyle(const std::string& iniPath, int style);

}  // namespace vte
