// The load channel: a Unix socket in the user's runtime folder ($XDG_RUNTIME_DIR), mode 0600, on which
// another program of the same user sends load records (load_records.h) to have a model loaded. Each
// connection builds its own path. A path is passed on only when it is absolute, at most 255
// characters, and names a regular file that the user may read. Connections from another user are
// closed unread. Main thread only (Qt's event loop).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class LoadChannel {
 public:
  explicit LoadChannel(std::function<void(const std::string& path)> onLoad);
  ~LoadChannel();
  LoadChannel(const LoadChannel&) = delete;
  LoadChannel& operator=(const LoadChannel&) = delete;

  // Listens at `folder`/vantor-load (empty folder: $XDG_RUNTIME_DIR). False, with the reason, when the
  // folder is missing or open to other users, or another program already listens there.
  bool Listen(const std::filesystem::path& folder, std::string* why = nullptr);
  void Close();
  const std::filesystem::path& SocketPath() const { return socketPath_; }

 private:
  std::function<void(const std::string&)> onLoad_;
  std::unique_ptr<QLocalServer> server_;
  std::filesystem::path socketPath_;
};

// The folder the channel listens in: $XDG_RUNTIME_DIR, or empty when it is not set.
std::filesystem::path LoadChannelFolder();
// Whether a path from the channel may be loaded: absolute, no longer than 255 characters, a regular
// file the user may read. The reason when not.
bool LoadPathAcceptable(const std::string& path, std::string* why = nullptr);
