/*
 * Serves the load channel. Listen accepts only a runtime folder owned by the user that group and
 * others cannot write, refuses when a live program answers at the socket, removes a leftover
 * socket, and listens with owner-only permissions. Each connection from the same user gets its own
 * LoadPathAssembler. The paths it yields are checked by LoadPathAcceptable: accepted ones go to
 * onLoad, and refused ones are reported on stderr. Close stops the server and removes the socket
 * file.
 */
#include "platform/ui/load_channel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <system_error>

#include "base/printable_text.h"
#include "platform/ui/load_records.h"

namespace {

// The user id of the socket's other end, or -1 when it cannot be told.
long PeerUser(qintptr descriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // SO_PEERCRED gives the connecting process's credentials; on failure the result is -1, and the
  // connection is then aborted like one from another user.
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

}  // namespace

std::filesystem::path LoadChannelFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && runtime[0] != '\0' ? std::filesystem::path(runtime) : std::filesystem::path();
}

bool LoadPathAcceptable(const std::string& path, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (path.empty() || path.size() > kLoadPathMax) return refuse("path empty or too long");
  // A path holding a NUL byte would be cut short when passed to stat as a C string.
  if (path.find('\0') != std::string::npos || path.front() != '/') return refuse("path not absolute");
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return refuse("not a regular file");
  if (access(path.c_str(), R_OK) != 0) return refuse("not readable");
  return true;
}

LoadChannel::LoadChannel(std::function<void(const std::string&)> onLoad) : onLoad_(std::move(onLoad)) {}

LoadChannel::~LoadChannel() { Close(); }

bool LoadChannel::Listen(const std::filesystem::path& folderIn, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  Close();
  const std::filesystem::path folder = folderIn.empty() ? LoadChannelFolder() : folderIn;
  if (folder.empty()) return refuse("XDG_RUNTIME_DIR is not set");
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return refuse("no runtime folder");
  // A folder that group or others may write into could have the socket replaced, so it is refused
  // like one owned by someone else.
  if (info.st_uid != getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return refuse("the runtime folder is open to other users");
  }
  const std::filesystem::path path = folder / kLoadSocketName;
  const QString name = QString::fromStdString(path.string());
  {
    // A program that answers there already owns the channel; a socket left behind is taken over.
    QLocalSocket probe;
    probe.connectToServer(name);
    // A connection within 100 ms means a live listener; a failed one leaves the path to
    // removeServer below.
    if (probe.waitForConnected(100)) return refuse("another program listens at " + path.string());
  }
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A umask of 0177 creates the socket with at most owner read and write from the start, before
  // permissions sets them again; the old mask is restored at once.
  const mode_t old = umask(0177);
  const bool listening = server_->listen(name);
  umask(old);
  if (!listening) {
    server_.reset();
    return refuse("cannot listen at " + path.string());
  }
  std::error_code error;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, error);
  socketPath_ = path;

  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    // One signal may stand for several pending connections, so the loop takes them all.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      // The socket deletes itself on disconnect, and with it its lambdas and their share of the
      // assembler.
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (PeerUser(socket->socketDescriptor()) != static_cast<long>(getuid())) {
        socket->abort();
        continue;
      }
      // Kept across reads, so that a record split between two reads is completed from the bytes
      // left over.
      auto assembler = std::make_shared<LoadPathAssembler>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, assembler] {
        const QByteArray bytes = socket->readAll();
        const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                 static_cast<std::size_t>(bytes.size()));
        for (const std::string& path : assembler->FeedBytes(data)) {
          std::string why;
          if (!LoadPathAcceptable(path, &why)) {
            std::fprintf(stderr, "load request for %s dropped: %s\n", PrintableText(path).c_str(), why.c_str());
          } else if (onLoad_) {
            onLoad_(path);
          }
        }
      });
    }
  });
  return true;
}

void LoadChannel::Close() {
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (!socketPath_.empty()) {
    QLocalServer::removeServer(QString::fromStdString(socketPath_.string()));
    socketPath_.clear();
  }
}
