// vantor-load-send: asks a running vantor of this user to load a model file.
//   vantor-load-send <model file>
// The path is made absolute and sent over the load channel in the user's runtime folder.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/load_channel.h"
#include "platform/ui/load_records.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <model file>\n", argv[0]);
    return 2;
  }
  std::error_code error;
  const std::string path = std::filesystem::absolute(argv[1], error).lexically_normal().string();
  if (error || path.size() > kLoadPathMax) {
    std::fprintf(stderr, "%s: the path is longer than %zu characters\n", argv[0], kLoadPathMax);
    return 2;
  }
  const std::filesystem::path socketPath = LoadChannelFolder() / kLoadSocketName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (LoadChannelFolder().empty() || socketPath.string().size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "%s: no runtime folder (XDG_RUNTIME_DIR)\n", argv[0]);
    return 1;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.string().size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "%s: vantor is not running\n", argv[0]);
    if (fd >= 0) close(fd);
    return 1;
  }
  for (const LoadRecord& record : LoadRecordsForPath(path)) {
    if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
      std::fprintf(stderr, "%s: sending failed\n", argv[0]);
      close(fd);
      return 1;
    }
  }
  close(fd);
  return 0;
}
