// Plain file names and the bounded land search.
#include "script/builtins/scenario_builtins_file_names.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A regular file that is no link.
bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

struct Search {
  std::string name;
  int entriesLeft = kSearchFileMaxEntries;

  std::optional<fs::path> In(const fs::path& folder, int depth) {
    const fs::path candidate = folder / name;
    if (IsRegularFile(candidate)) return candidate;
    if (depth >= kSearchFileMaxDepth) return std::nullopt;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (--entriesLeft < 0) return std::nullopt;
      std::error_code typeError;
      // symlink_status: a link to a folder is a link, not a folder, and is passed over.
      if (it->symlink_status(typeError).type() == fs::file_type::directory) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& sub : folders) {
      if (auto found = In(sub, depth + 1)) return found;
      if (entriesLeft < 0) break;
    }
    return std::nullopt;
  }
};
}  // namespace

std::optional<fs::path> SearchFile(const fs::path& folder, std::string_view name) {
  if (!IsPlainFileName(name) || folder.empty()) return std::nullopt;
  Search search{std::string(name)};
  return search.In(folder, 0);
}
