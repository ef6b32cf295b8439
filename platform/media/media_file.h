// Finding the files that meshes, images and the application name: a name is looked up in a folder, with
// a case-blind fallback because the names were written for a file system that ignores case.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The lookups of one load. Each folder is listed at most once (for the case-blind match) and each
// name's result, found or not, is remembered, so that a file that names one missing picture thousands
// of times costs one search, and no load does work that grows with its names times a folder's size.
// Files that appear during the load are not seen by it.
class MediaLookup {
 public:
  // As LocateMediaFile and LocateFileInFolder below.
  std::optional<std::filesystem::path> Locate(const std::filesystem::path& folder, std::string_view name);
  std::optional<std::filesystem::path> LocateInFolder(const std::filesystem::path& folder, std::string_view name);

  // Names searched for (a repeated name is answered from memory), and folders listed.
  int Searches() const { return searches_; }
  int FolderListings() const { return listings_; }

  // The entry of `folder` named `part`: exactly when it exists, else the first entry (in name order)
  // that matches ignoring ASCII case.
  std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder, const std::string& part);

 private:
  using Key = std::pair<std::string, std::string>;  // folder, name
  std::map<Key, std::optional<std::filesystem::path>> found_, foundInFolder_;
  std::map<std::string, std::vector<std::string>> folderEntries_;  // entries sorted by name
  int searches_ = 0;
  int listings_ = 0;
};

// Finds an existing file for a name that the program itself supplies (a resource name, or a path the
// user chose): the name as a path (relative names inside `folder`), then the name's file part alone
// inside `folder`. Each try matches exactly first, then ignoring ASCII case. Backslashes separate
// folders like slashes do. Returns nothing when no file is found.
std::optional<std::filesystem::path> LocateMediaFile(const std::filesystem::path& folder, std::string_view name);

// The same for a name read from a file (a mesh's texture name): the result always lies inside `folder`.
// A relative name without ".." is tried below `folder`; otherwise, and when that fails, only the
// name's file part is looked up in `folder`. An absolute name or one that climbs never leaves it.
std::optional<std::filesystem::path> LocateFileInFolder(const std::filesystem::path& folder, std::string_view name);
