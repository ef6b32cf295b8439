// File lookup with a case-blind fallback, for names written on a system whose file names ignore case.
#include "platform/media/media_file.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Only ASCII letters are folded; other bytes, including those of UTF-8 names, must match exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                             [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// The error_code overload gives false, without throwing, for a path that is missing or cannot be
// inspected.
bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Splits a name at slashes and backslashes; empty parts (doubled separators) are dropped.
std::vector<std::string> SplitName(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  // Both separators split the name, so "tex\\sub//a.bmp" gives {"tex", "sub", "a.bmp"}.
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// Follows `parts` down from `base`, each part matched exactly or ignoring case; the end must be a file.
std::optional<fs::path> FindBelow(MediaLookup& lookup, const fs::path& base, const std::vector<std::string>& parts) {
  // An empty list is refused, so the base folder itself never counts as found.
  if (parts.empty()) return std::nullopt;
  fs::path current = base;
  for (const std::string& part : parts) {
    std::optional<fs::path> next = lookup.FindEntry(current, part);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  // Every part matched, but a folder at the end is not accepted.
  if (!IsRegularFile(current)) return std::nullopt;
  return current;
}

// "." counts as well as "..", so any name with a dot part is kept from walking the path.
bool Climbs(const std::vector<std::string>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p == ".." || p == "."; });
}

// "C:" and similar drive prefixes: model and land files made on Windows may name their media with a
// drive, which means nothing here.
bool HasDrive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

// A leading slash or backslash makes a name absolute, and so does a drive prefix.
bool IsAbsoluteName(std::string_view name) {
  return HasDrive(name) || (!name.empty() && (name.front() == '/' || name.front() == '\\'));
}

// This is the last resort: the final part alone, looked up directly in `folder`.
// "C:\\tex\\wood.bmp" splits into {"C:", "tex", "wood.bmp"} and becomes "wood.bmp" in folder, and
// "C:wood.bmp" loses its drive the same way.
std::optional<fs::path> FindFilePart(MediaLookup& lookup, const fs::path& folder, const std::vector<std::string>& parts) {
  if (parts.empty() || parts.back() == "." || parts.back() == "..") return std::nullopt;
  std::string file = parts.back();
  if (HasDrive(file)) file.erase(0, 2);  // "C:name" on its own
  if (file.empty()) return std::nullopt;
  return FindBelow(lookup, folder, {file});
}

}  // namespace

// The exact name is tried first, without listing the folder. Each folder is listed once, and the
// listing is cached under its path string even when it is empty because the folder could not be
// read. Sorting fixes which entry wins when several differ only in case: "A.bmp" sorts before
// "a.bmp".
std::optional<fs::path> MediaLookup::FindEntry(const fs::path& folder, const std::string& part) {
  const fs::path exact = folder / part;
  std::error_code error;
  if (fs::exists(exact, error)) return exact;
  auto listing = folderEntries_.find(folder.string());
  if (listing == folderEntries_.end()) {
    ++listings_;
    std::vector<std::string> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      entries.push_back(it->path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    listing = folderEntries_.emplace(folder.string(), std::move(entries)).first;
  }
  for (const std::string& entry : listing->second) {
    if (EqualIgnoringCase(entry, part)) return folder / entry;
  }
  return std::nullopt;
}

std::optional<fs::path> MediaLookup::Locate(const fs::path& folder, std::string_view name) {
  // The result is cached per folder and name, including a miss, so a repeated lookup does no
  // file-system work and does not count in searches_.
  const auto [it, added] = found_.try_emplace({folder.string(), std::string(name)});
  if (!added) return it->second;
  ++searches_;
  const std::vector<std::string> parts = SplitName(name);
  if (parts.empty()) return it->second;
  // A name with a drive is never followed as a path; only its final part is tried in `folder`. An
  // absolute name without a drive is followed from the root.
  if (!HasDrive(name)) {
    const fs::path base = IsAbsoluteName(name) ? fs::path("/") : folder;
    if (std::optional<fs::path> found = FindBelow(*this, base, parts)) return it->second = std::move(found);
  }
  return it->second = FindFilePart(*this, folder, parts);
}

std::optional<fs::path> MediaLookup::LocateInFolder(const fs::path& folder, std::string_view name) {
  const auto [it, added] = foundInFolder_.try_emplace({folder.string(), std::string(name)});
  if (!added) return it->second;
  ++searches_;
  const std::vector<std::string> parts = SplitName(name);
  if (parts.empty()) return it->second;
  // Absolute names and names with "." or ".." are never followed as paths, so the search does not
  // leave `folder`. Their final part is still tried there: "../tex/a.png" looks for "a.png" in
  // folder.
  if (!IsAbsoluteName(name) && !Climbs(parts)) {
    if (std::optional<fs::path> found = FindBelow(*this, folder, parts)) return it->second = std::move(found);
  }
  return it->second = FindFilePart(*this, folder, parts);
}

// Each call uses a fresh MediaLookup, so nothing is cached from one call to the next.
std::optional<fs::path> LocateMediaFile(const fs::path& folder, std::string_view name) {
  MediaLookup lookup;
  return lookup.Locate(folder, name);
}

std::optional<fs::path> LocateFileInFolder(const fs::path& folder, std::string_view name) {
  MediaLookup lookup;
  return lookup.LocateInFolder(folder, name);
}
