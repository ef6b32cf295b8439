// A NetSessionEvents that records what a NetSession reports, for the test thread to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/net_session.h"

class RecordingNetEvents : public NetSessionEvents {
 public:
  struct Received {
    std::uint32_t from;
    std::string name;
    std::string bytes;
  };

  int OnReceive(NetPlayer* sender, std::uint32_t size, const std::uint8_t* data) override {
    Push([&] { received.push_back({sender->id, sender->name, std::string(reinterpret_cast<const char*>(data), size)}); });
    return 0;
  }
  int OnCreatePlayer(NetPlayer* player) override {
    Push([&] { created.push_back(player->id); });
    return 0;
  }
  int OnDestroyPlayer(NetPlayer* player) override {
    Push([&] { destroyed.push_back(player->id); });
    return 0;
  }
  int OnTerminate() override {
    Push([&] { ++terminated; });
    return 0;
  }

  // Waits up to 60 s for `done` to hold (under the recorder's lock).
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), done);
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::uint32_t> created, destroyed;
  std::vector<Received> received;
  int terminated = 0;

 private:
  void Push(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      change();
    }
    changed.notify_all();
  }
};
