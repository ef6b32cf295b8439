#include "base/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Reads the descriptor to its end into `bytes`, at most `limit` + 1 bytes.
template <typename Bytes>
FileRead ReadAll(int fd, std::size_t limit, Bytes& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileRead::kCannotOpen;
    }
    if (n == 0) return FileRead::kOk;
    const std::size_t room = limit - bytes.size();
    if (static_cast<std::size_t>(n) > room) {
      // One byte past the bound tells a file that is too large from one that just fits.
      bytes.insert(bytes.end(), buffer, buffer + room + 1);
      return FileRead::kTooLarge;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

template <typename Bytes>
FileRead ReadBounded(const std::filesystem::path& path, std::size_t limit, Bytes& bytes) {
  bytes.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return FileRead::kCannotOpen;
  const FileRead result = ReadAll(fd, limit, bytes);
  close(fd);
  return result;
}

}  // namespace

int OpenRegularFile(const std::filesystem::path& path) {
  // The name is looked at first, so that nothing but a regular file is ever opened (opening some
  // devices has effects of its own); the opened descriptor is checked again, since the name may have
  // changed in between.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag is cleared for callers that wrap the descriptor.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FileRead ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
  return ReadBounded(path, limit, bytes);
}

FileRead ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  return ReadBounded(path, limit, bytes);
}
