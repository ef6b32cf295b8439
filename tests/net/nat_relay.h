// A peer behind an address translator on 127.0.0.1, for the loopback tests: the relay's outer socket is
// the peer's address as everyone else sees it, and every remote end appears to the peer at an inner
// socket of the relay of its own (the peer links to a remote end through FrontFor). The relay passes
// every datagram on unchanged and records it, as anyone on the path could, and sends datagrams of its
// own from either side. A relay made with a delay holds every datagram it passes on that long, each way;
// one made with an inward filter loses the datagrams from remote ends that the filter turns away.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "tests/net/plain_socket.h"
#include "tests/net/waited_record.h"

class NatRelay : public WaitedRecord {
 public:
  using Bytes = std::vector<std::uint8_t>;

  struct Datagram {
    bool outward = false;          // from the peer to the remote end
    std::uint16_t remotePort = 0;  // the remote end's port on 127.0.0.1
    Bytes bytes;
  };

  // Whether a datagram from the remote end at 127.0.0.1:`remotePort` goes on to the peer; called on the
  // relay's thread only, in the order the datagrams come.
  using InwardFilter = std::function<bool(std::uint16_t remotePort, const Bytes& bytes)>;

  explicit NatRelay(int delayMs = 0, InwardFilter passesInward = {})
      : delay_(delayMs), passesInward_(std::move(passesInward)) {
    if (outer_.Ok()) thread_ = std::thread([this] { Run(); });
  }
  ~NatRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  NatRelay(const NatRelay&) = delete;
  NatRelay& operator=(const NatRelay&) = delete;

  bool Ok() const { return outer_.Ok(); }
  std::uint16_t OuterPort() const { return outer_.Port(); }
  // The datagrams from remote ends that the inward filter lost.
  int Lost() const { return lost_.load(); }

  // The port on which the peer reaches the remote end at 127.0.0.1:`remotePort`.
  std::uint16_t FrontFor(std::uint16_t remotePort) {
    std::lock_guard<std::mutex> lock(mutex);
    return FrontLocked(remotePort).Port();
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
  bool SendToRemote(std::uint16_t remotePort, const Bytes& bytes) { return outer_.Send(remotePort, bytes); }
  bool SendToPeer(std::uint16_t remotePort, const Bytes& bytes) {
    PlainSocket* front = nullptr;
    std::uint16_t peerPort = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      front = &FrontLocked(remotePort);
      peerPort = peerPort_;
    }
    return peerPort != 0 && front->Send(peerPort, bytes);
  }

 private:
  struct Held {
    std::chrono::steady_clock::time_point due;
    PlainSocket* socket;
    std::uint16_t toPort;
    Bytes bytes;
  };

  PlainSocket& FrontLocked(std::uint16_t remotePort) {
    auto& front = fronts_[remotePort];
    if (!front) front = std::make_unique<PlainSocket>();
    return *front;
  }

  // Passes a datagram on now, or when its delay is over.
  void PassOn(PlainSocket& socket, std::uint16_t toPort, const Bytes& bytes) {
    if (delay_ == 0) {
      socket.Send(toPort, bytes);
      return;
    }
    held_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_), &socket, toPort, bytes});
  }
  void PassOnDue() {
    const auto now = std::chrono::steady_clock::now();
    while (!held_.empty() && held_.front().due <= now) {
      held_.front().socket->Send(held_.front().toPort, held_.front().bytes);
      held_.pop_front();
    }
  }

  void Run() {
    Bytes bytes;
    while (!stop_.load()) {
      PassOnDue();
      std::vector<pollfd> fds{{outer_.Descriptor(), POLLIN, 0}};
      std::vector<std::pair<std::uint16_t, PlainSocket*>> remotes{{0, &outer_}};
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [port, socket] : fronts_) {
          fds.push_back({socket->Descriptor(), POLLIN, 0});
          remotes.emplace_back(port, socket.get());
        }
      }
      if (poll(fds.data(), fds.size(), delay_ == 0 ? 5 : 1) <= 0) continue;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        std::uint16_t from = 0;
        if ((fds[i].revents & POLLIN) == 0 || !remotes[i].second->Receive(bytes, from)) continue;
        std::lock_guard<std::mutex> lock(mutex);
        if (i == 0) {  // from a remote end to the peer
          if (passesInward_ && !passesInward_(from, bytes)) {
            ++lost_;
            continue;
          }
          if (peerPort_ == 0) continue;
          PassOn(FrontLocked(from), peerPort_, bytes);
          seen_.push_back({false, from, bytes});
        } else {  // from the peer to the remote end
          peerPort_ = from;
          PassOn(outer_, remotes[i].first, bytes);
          seen_.push_back({true, remotes[i].first, bytes});
        }
        changed.notify_all();
      }
    }
  }

  const int delay_;
  const InwardFilter passesInward_;
  PlainSocket outer_;
  std::map<std::uint16_t, std::unique_ptr<PlainSocket>> fronts_;  // remote end's port -> inner socket
  std::uint16_t peerPort_ = 0;
  std::vector<Datagram> seen_;
  std::deque<Held> held_;  // the relay's thread
  std::atomic<int> lost_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
