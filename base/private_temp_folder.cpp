#include "base/private_temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "base/gone_process_entries.h"

namespace {

constexpr std::size_t kRandomLength = 6;  // the X's of the pattern

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The process id in a folder name made by the pattern for `prefix` ("<program>-"), or 0 when the name
// is not one.
pid_t FolderOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  long long owner = 0;
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 10) {
    owner = owner * 10 + (name[digits] - '0');
    ++digits;
  }
  if (digits == 0 || owner <= 0 || owner > kMaxProcessId) return 0;
  name.remove_prefix(digits);
  if (name.size() != 1 + kRandomLength || name.front() != '-') return 0;
  for (const char c : name.substr(1)) {
    if (!IsLetterOrDigit(c)) return 0;
  }
  return static_cast<pid_t>(owner);
}

}  // namespace

std::string PrivateFolderTemplate(const std::filesystem::path& tempDir, std::string_view program) {
  std::string name(program);
  name += '-';
  name += std::to_string(getpid());
  name += '-';
  name.append(kRandomLength, 'X');
  return (tempDir / name).string();
}

int RemoveAbandonedPrivateFolders(const std::filesystem::path& tempDir, std::string_view program) {
  if (program.empty()) return 0;
  std::string prefix(program);
  prefix += '-';
  int removed = 0;
  const auto owner = [&prefix](std::string_view name) { return FolderOwner(name, prefix); };
  for (const std::string& name : EntriesOfGoneProcesses(tempDir, owner, S_IFDIR)) {
    // remove_all removes links inside the folder, never what they point to.
    std::error_code error;
    std::filesystem::remove_all(tempDir / name, error);
    if (!error) ++removed;
  }
  return removed;
}
