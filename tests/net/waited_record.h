// What a fake of the network's events records, behind one lock, for the test thread to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class WaitedRecord {
 public:
  // Waits up to `ms` for `done` to hold (checked under `mutex`).
  bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(ms), done);
  }

  std::mutex mutex;  // guards what the fake records
  std::condition_variable changed;

 protected:
  // Makes one change under the lock and wakes the waiters.
  void Push(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      change();
    }
    changed.notify_all();
  }
};
