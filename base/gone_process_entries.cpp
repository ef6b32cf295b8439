/*
 * Lists, in one pass over the folder, the names the caller's mapping ties to a process that
 * kill(id, 0) reports gone, keeping each only when the entry, not followed through a link, has the
 * asked type and this user as owner.
 */
#include "base/gone_process_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::vector<std::string> EntriesOfGoneProcesses(const std::filesystem::path& folder,
                                                const std::function<pid_t(std::string_view)>& ownerOf, mode_t type) {
  std::vector<std::string> gone;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return gone;
  const pid_t self = getpid();
  const uid_t user = geteuid();
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = ownerOf(entry->d_name);
    // Only ESRCH means gone; EPERM, from a process of another user, keeps the name.
    if (owner <= 0 || owner == self || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if ((info.st_mode & S_IFMT) != type || info.st_uid != user) continue;
    gone.emplace_back(entry->d_name);
  }
  closedir(dir);
  return gone;
}
