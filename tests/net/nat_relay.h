// A peer behind an address translator on 127.0.0.1, for the loopback tests: the relay's outer socket is
// the peer's address as everyone else sees it, and every remote end appears to the peer at an inner
// socket of the relay of its own (the peer links to a remote end through FrontFor). The relay passes
// every datagram on unchanged and records it, as anyone on the path could, and sends datagrams of its
// own from either side. A relay made with a delay holds every datagram it passes on that long, each way.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "tests/net/waited_record.h"

class NatRelay : public WaitedRecord {
 public:
  using Bytes = std::vector<std::uint8_t>;

  struct Datagram {
    bool outward = false;         // from the peer to the remote end
    std::uint16_t remotePort = 0;  // the remote end's port on 127.0.0.1
    Bytes bytes;
  };

  explicit NatRelay(int delayMs = 0) : delay_(delayMs), outer_(OpenSocket()) {
    if (outer_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~NatRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (outer_ >= 0) close(outer_);
    for (const auto& [port, socket] : fronts_) close(socket);
  }
  NatRelay(const NatRelay&) = delete;
  NatRelay& operator=(const NatRelay&) = delete;

  bool Ok() const { return outer_ >= 0; }
  std::uint16_t OuterPort() const { return PortOf(outer_); }

  // The port on which the peer reaches the remote end at 127.0.0.1:`remotePort`.
  std::uint16_t FrontFor(std::uint16_t remotePort) {
    std::lock_guard<std::mutex> lock(mutex);
    return PortOf(FrontLocked(remotePort));
  }

  // The first datagram seen that `match` accepts; waits up to 60 s for one.
  bool Find(const std::function<bool(const Datagram&)>& match, Datagram& found) {
    return WaitFor([&] {
      for (const Datagram& d : seen_)
        if (match(d)) {
          found = d;
          return true;
        }
      return false;
    });
  }
  std::vector<Datagram> Seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen_;
  }

  // A datagram from the peer's outer address to the remote end, and one from the remote end's inner
  // socket to the peer.
  bool SendToRemote(std::uint16_t remotePort, const Bytes& bytes) { return SendFrom(outer_, remotePort, bytes); }
  bool SendToPeer(std::uint16_t remotePort, const Bytes& bytes) {
    int socket = -1;
    std::uint16_t peerPort = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      socket = FrontLocked(remotePort);
      peerPort = peerPort_;
    }
    return peerPort != 0 && SendFrom(socket, peerPort, bytes);
  }

 private:
  static int OpenSocket() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s >= 0 && bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      close(s);
      return -1;
    }
    return s;
  }

  static std::uint16_t PortOf(int socket) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
  }

  static bool SendFrom(int socket, std::uint16_t toPort, const Bytes& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(toPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return socket >= 0 && sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                                 sizeof to) == static_cast<ssize_t>(bytes.size());
  }

  int FrontLocked(std::uint16_t remotePort) {
    auto it = fronts_.find(remotePort);
    if (it == fronts_.end()) it = fronts_.emplace(remotePort, OpenSocket()).first;
    return it->second;
  }

  // Reads one datagram from `socket`; the sender's port, or 0 for none.
  static std::uint16_t Receive(int socket, Bytes& bytes) {
    bytes.resize(65536);
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = recvfrom(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) return 0;
    bytes.resize(static_cast<std::size_t>(n));
    return ntohs(from.sin_port);
  }

  // Passes a datagram on now, or when its delay is over.
  void PassOn(int socket, std::uint16_t toPort, const Bytes& bytes) {
    if (delay_ == 0) {
      SendFrom(socket, toPort, bytes);
      return;
    }
    held_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_), socket, toPort, bytes});
  }
  void PassOnDue() {
    const auto now = std::chrono::steady_clock::now();
    while (!held_.empty() && held_.front().due <= now) {
      SendFrom(held_.front().socket, held_.front().toPort, held_.front().bytes);
      held_.pop_front();
    }
  }

  void Run() {
    Bytes bytes;
    while (!stop_.load()) {
      PassOnDue();
      std::vector<pollfd> fds{{outer_, POLLIN, 0}};
      std::vector<std::uint16_t> remotes{0};
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [port, socket] : fronts_) {
          fds.push_back({socket, POLLIN, 0});
          remotes.push_back(port);
        }
      }
      if (poll(fds.data(), fds.size(), delay_ == 0 ? 5 : 1) <= 0) continue;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        const std::uint16_t from = Receive(fds[i].fd, bytes);
        if (from == 0) continue;
        if (i == 0) {  // from a remote end to the peer
          int socket = -1;
          std::uint16_t peerPort = 0;
          {
            std::lock_guard<std::mutex> lock(mutex);
            socket = FrontLocked(from);
            peerPort = peerPort_;
          }
          if (peerPort == 0) continue;
          PassOn(socket, peerPort, bytes);
          Push([&] { seen_.push_back({false, from, bytes}); });
        } else {  // from the peer to the remote end
          {
            std::lock_guard<std::mutex> lock(mutex);
            peerPort_ = from;
          }
          PassOn(outer_, remotes[i], bytes);
          Push([&] { seen_.push_back({true, remotes[i], bytes}); });
        }
      }
    }
  }

  struct Held {
    std::chrono::steady_clock::time_point due;
    int socket;
    std::uint16_t toPort;
    Bytes bytes;
  };

  int delay_ = 0;
  int outer_ = -1;
  std::deque<Held> held_;  // network thread
  std::map<std::uint16_t, int> fronts_;  // remote end's port -> inner socket; guarded by mutex
  std::uint16_t peerPort_ = 0;           // guarded by mutex
  std::vector<Datagram> seen_;           // guarded by mutex
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
