// The file names a scenario script passes to _SAVE and _LOADLAND: plain names only, resolved inside a
// folder the program names, and the bounded search for a land file below such a folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Folder levels below the starting folder that SearchFile descends into.
inline constexpr int kSearchFileMaxDepth = 8;
// Directory entries SearchFile looks at in one search, over all levels.
inline constexpr int kSearchFileMaxEntries = 20000;
// Longest plain name, in bytes (the file system's limit for one name).
inline constexpr std::size_t kMaxPlainFileName = 255;

// A plain file name: not empty, at most kMaxPlainFileName bytes, no NUL, no "/" or "\", and neither
// "." nor "..". So it is never absolute and never climbs out of the folder it is resolved in.
bool IsPlainFileName(std::string_view name);

// The path of a regular file of this plain name in the folder, or else in its sub-folders, depth first
// with the sub-folders taken in name order, at most kSearchFileMaxDepth levels down; none when nothing is
// found or the name is not plain. Links (to files or folders) are never followed. The process's current
// folder is neither used nor changed.
std::optional<std::filesystem::path> SearchFile(const std::filesystem::path& folder, std::string_view name);
