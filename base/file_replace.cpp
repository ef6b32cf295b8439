#include "base/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

namespace fs = std::filesystem;

namespace {

// How many names a new file tries before the write gives up (each clash is another program's file).
constexpr int kNameTries = 64;

std::atomic<unsigned> g_NameCounter{0};

// The name of the new file beside `path`: hidden, and unique to this process and call.
fs::path TemporaryName(const fs::path& path, unsigned attempt) {
  const auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // A long name is cut, so that the new file's name stays within the file system's limit.
  // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about a chain of + on strings here.
  std::string name = ".";
  for (const std::string& part : {path.filename().string().substr(0, 64), std::to_string(getpid()),
                                  std::to_string(g_NameCounter.fetch_add(1) + attempt),
                                  std::to_string(clock % 1000003)}) {
    name += part;
    name += '.';
  }
  name += "tmp";
  return path.parent_path() / name;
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

}  // namespace

FileWrite ReplaceFile(const fs::path& path, std::string_view bytes) {
  if (path.empty() || !path.has_filename()) return FileWrite::kCannotWrite;
  struct stat old {};
  bool exists = false;
  if (!NameReplaceable(path, old, exists)) return exists ? FileWrite::kNotRegular : FileWrite::kCannotWrite;
  // A file the user may not write stays as it is, as it would when written in place.
  if (exists && access(path.c_str(), W_OK) != 0) return FileWrite::kCannotWrite;

  fs::path temporary;
  int fd = -1;
  for (unsigned attempt = 0; attempt < kNameTries && fd < 0; ++attempt) {
    temporary = TemporaryName(path, attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return FileWrite::kCannotWrite;
  }
  if (fd < 0) return FileWrite::kCannotWrite;
  // A file that is replaced keeps its permissions; a new one gets the usual ones (0666 less the umask).
  bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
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
