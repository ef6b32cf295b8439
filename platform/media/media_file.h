// Finding the files that meshes, images and the application name: a name is looked up in a folder, with
// a case-blind fallback because the names were written for a file system that ignores case.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Finds an existing file for a name that the program itself supplies (a resource name, or a path the
// user chose): the name as a path (relative names inside `folder`), then the name's file part alone
// inside `folder`. Each try matches exactly first, then ignoring ASCII case. Backslashes separate
// folders like slashes do. Returns nothing when no file is found.
std::optional<std::filesystem::path> LocateMediaFile(const std::filesystem::path& folder, std::string_view name);

// The same for a name read from a file (a mesh's texture name): the result always lies inside `folder`.
// A relative name without ".." is tried below `folder`; otherwise, and when that fails, only the
// name's file part is looked up in `folder`. An absolute name or one that climbs never leaves it.
std::optional<std::filesystem::path> LocateFileInFolder(const std::filesystem::path& folder, std::string_view name);
