// The bounded search for a land file that a scenario script names (_LOADLAND) below a folder the
// program names; the names themselves are plain names (model/plain_file_name.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "model/plain_file_name.h"

// Folder levels below the starting folder that SearchFile descends into.
inline constexpr int kSearchFileMaxDepth = 8;
// Directory entries SearchFile looks at in one search, over all levels.
inline constexpr int kSearchFileMaxEntries = 20000;

// The path of a regular file of this plain name in the folder, or else in its sub-folders, depth first
// with the sub-folders taken in name order, at most kSearchFileMaxDepth levels down; none when nothing is
// found or the name is not plain. Links (to files or folders) are never followed. The process's current
// folder is neither used nor changed.
std::optional<std::filesystem::path> SearchFile(const std::filesystem::path& folder, std::string_view name);
