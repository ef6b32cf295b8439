#include "base/private_temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

constexpr std::size_t kRandomLength = 6;  // the X's of the pattern
// Larger than any process id the kernel gives (its limit is 2^22).
constexpr long long kMaxProcessId = 0x3FFFFFFF;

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
  DIR* dir = opendir(tempDir.empty() ? "." : tempDir.c_str());
  if (dir == nullptr) return 0;
  std::string prefix(program);
  prefix += '-';
  const pid_t self = getpid();
  const uid_t user = getuid();
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = FolderOwner(entry->d_name, prefix);
    if (owner == 0 || owner == self) continue;
    // A process we may not signal (EPERM) is there all the same.
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(info.st_mode) || info.st_uid != user) continue;
    // remove_all removes links inside the folder, never what they point to.
    std::error_code error;
    std::filesystem::remove_all(tempDir / entry->d_name, error);
    if (!error) ++removed;
  }
  closedir(dir);
  return removed;
}
