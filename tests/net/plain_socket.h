// A plain UDP socket on 127.0.0.1 (any port) for the loopback tests: in the place of a peer that the
// test speaks for by hand.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

class PlainSocket {
 public:
  using Bytes = std::vector<std::uint8_t>;

  PlainSocket() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    // The port is read only after bind, since the kernel assigns it then; if socket, bind or
    // getsockname fails, port_ stays 0, and Ok() reports that.
    if (socket_ >= 0 && bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) == 0)
      port_ = ntohs(local.sin_port);
  }
  ~PlainSocket() {
    if (socket_ >= 0) close(socket_);
  }
  PlainSocket(const PlainSocket&) = delete;
  PlainSocket& operator=(const PlainSocket&) = delete;
  // Ok tests the port rather than the descriptor, so a socket that opened but could not bind still
  // counts as not Ok.
  bool Ok() const { return port_ != 0; }
  std::uint16_t Port() const { return port_; }
  int Descriptor() const { return socket_; }

  // The next datagram, with the sender's port; false when none came within `waitMs`.
  bool Receive(Bytes& bytes, std::uint16_t& from, int waitMs = 0) {
    pollfd fd{socket_, POLLIN, 0};
    // With waitMs 0 there is no poll: the nonblocking recvfrom returns at once and yields n < 0
    // when nothing is queued.
    if (waitMs > 0 && poll(&fd, 1, waitMs) <= 0) return false;
    // Sized for any UDP datagram before the read, then shrunk to the n bytes received.
    bytes.resize(65536);
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    const ssize_t n = recvfrom(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sender), &size);
    if (n < 0) return false;
    bytes.resize(static_cast<std::size_t>(n));
    from = ntohs(sender.sin_port);
    return true;
  }
  bool Send(std::uint16_t to, const Bytes& bytes) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(to);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // True only when sendto took the whole datagram; a full send buffer on this nonblocking socket
    // gives false rather than blocking.
    return sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int socket_;
  std::uint16_t port_ = 0;
};
