#include "base/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/gone_process_entries.h"

namespace fs = std::filesystem;

namespace {

// How many names a new file tries before the write gives up (each clash is another program's file).
constexpr int kNameTries = 64;

std::atomic<unsigned> g_NameCounter{0};

// The new files of a name start ".<name>." (a long name cut, so that the new file's name stays within the
// file system's limit), followed by "<process id>.<counter>.<clock>.tmp".
std::string TemporaryPrefix(const fs::path& path) {
  std::string prefix = ".";
  prefix += path.filename().string().substr(0, 64);
  prefix += '.';
  return prefix;
}

// The name of the new file beside `path`: hidden, and unique to this process and call.
fs::path TemporaryName(const fs::path& path, unsigned attempt) {
  const auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about a chain of + on strings here.
  std::string name = TemporaryPrefix(path);
  for (const std::string& part : {std::to_string(getpid()),
                                  std::to_string(g_NameCounter.fetch_add(1) + attempt),
                                  std::to_string(clock % 1000003)}) {
    name += part;
    name += '.';
  }
  name += "tmp";
  return path.parent_path() / name;
}

// The process id in a new file's name made for `prefix` ("<prefix><pid>.<n>.<clock>.tmp", each part
// decimal digits), or 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) || !name.ends_with(kSuffix)) return 0;
  name = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  long long owner = 0;
  for (int part = 0; part < 3; ++part) {
    std::size_t digits = 0;
    long long value = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 18) {
      value = value * 10 + (name[digits] - '0');
      ++digits;
    }
    if (digits == 0) return 0;
    if (part == 0) owner = value;
    name.remove_prefix(digits);
    if (part < 2) {
      if (name.empty() || name.front() != '.') return 0;
      name.remove_prefix(1);
    }
  }
  if (!name.empty() || owner <= 0 || owner > kMaxProcessId) return 0;
  return static_cast<pid_t>(owner);
}

// Removes the new files that earlier writes of `path` left behind when their process was killed before
// it could remove them: regular files of this user named as ours whose process is gone. A file of a
// process that still runs (or that we may not signal) stays, and so does any file of another user.
void RemoveStaleTemporaries(const fs::path& path) {
  const fs::path folder = path.parent_path();
  const std::string prefix = TemporaryPrefix(path);
  const auto owner = [&prefix](std::string_view name) { return TemporaryOwner(name, prefix); };
  for (const std::string& name : EntriesOfGoneProcesses(folder, owner, S_IFREG)) unlink((folder / name).c_str());
}

// Not there, or a regular file (not a link to one).
bool NameReplaceable(const fs::path& path, struct stat& info, bool& exists) {
  if (lstat(path.c_str(), &info) != 0) {
    exists = false;
    return errno == ENOENT;
  }
  exists = true;
  return S_ISREG(info.st_mode);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The folder's entry for the rename reaches the disk too; a folder that cannot be synced (some file
// systems refuse it) does not fail the write, whose file is complete either way.
void SyncFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The mode a new file gets from open(..., 0666): what the process's umask leaves of it. The umask is
// read from /proc, since umask() could only read it by changing it under the other threads.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// Writes `bytes` over the start of the open file and cuts it to their length. The blocks for the new
// length are taken first, so that a full disk or a file size limit fails the write before any old byte
// is overwritten.
bool Overwrite(int fd, std::string_view bytes) {
  const auto length = static_cast<off_t>(bytes.size());
  if (length > 0 && posix_fallocate(fd, 0, length) != 0) return false;
  if (lseek(fd, 0, SEEK_SET) != 0 || !WriteAll(fd, bytes)) return false;
  return ftruncate(fd, length) == 0;
}

// For a folder that takes no new file (one the user may not write), the file itself is written in
// place: opened without following a link, checked to be the regular file looked at before and to have
// no other name (whose content would change with it), then overwritten and synced. The space is taken
// before the old content is touched (see Overwrite); a write that still fails part way (an I/O error)
// can leave the file mixed.
FileWrite WriteInPlace(const fs::path& path, const struct stat& old, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? FileWrite::kNotRegular : FileWrite::kCannotWrite;
  struct stat now {};
  FileWrite result = FileWrite::kCannotWrite;
  if (fstat(fd, &now) != 0) {
    result = FileWrite::kCannotWrite;
  } else if (!S_ISREG(now.st_mode)) {
    result = FileWrite::kNotRegular;
  } else if (now.st_dev == old.st_dev && now.st_ino == old.st_ino && now.st_nlink == 1 && Overwrite(fd, bytes) &&
             fsync(fd) == 0) {
    result = FileWrite::kOk;
  }
  if (close(fd) != 0) result = FileWrite::kCannotWrite;
  return result;
}

}  // namespace

FileWrite ReplaceFile(const fs::path& path, std::string_view bytes) {
  if (path.empty() || !path.has_filename()) return FileWrite::kCannotWrite;
  struct stat old {};
  bool exists = false;
  if (!NameReplaceable(path, old, exists)) return exists ? FileWrite::kNotRegular : FileWrite::kCannotWrite;
  // A file the user may not write stays as it is, as it would when written in place.
  if (exists && access(path.c_str(), W_OK) != 0) return FileWrite::kCannotWrite;
  RemoveStaleTemporaries(path);

  fs::path temporary;
  int fd = -1;
  for (unsigned attempt = 0; attempt < kNameTries && fd < 0; ++attempt) {
    temporary = TemporaryName(path, attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES && exists) return WriteInPlace(path, old, bytes);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return FileWrite::kCannotWrite;
  }
  if (fd < 0) return FileWrite::kCannotWrite;
  // The new file is the owner's alone while it is written. A file that is replaced keeps its
  // permissions; a new one gets the usual ones (0666 less the umask). They are set before the rename, so
  // the name never shows the file with other permissions.
  bool ok = WriteAll(fd, bytes) && fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode()) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  // The name is looked at again just before the rename: a link or FIFO put there meanwhile is refused.
  // (Should one still slip in after this look, the rename replaces the entry itself and writes nothing
  // through it.)
  FileWrite result = FileWrite::kCannotWrite;
  if (ok) {
    struct stat now {};
    bool existsNow = false;
    if (!NameReplaceable(path, now, existsNow)) {
      result = existsNow ? FileWrite::kNotRegular : FileWrite::kCannotWrite;
    } else if (rename(temporary.c_str(), path.c_str()) == 0) {
      SyncFolder(path.parent_path());
      return FileWrite::kOk;
    }
  }
  unlink(temporary.c_str());
  return result;
}
