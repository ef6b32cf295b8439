// The helper thread of the step's shared loops.
#include "physics/step_workers.h"

#include <chrono>

namespace {

// How long a waiting thread spins before it sleeps (helper) or yields (caller).
constexpr auto kSpinTime = std::chrono::microseconds(2000);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until value differs from `seen` (helper side: sleeps after spinning) or equals it (caller side).
template <typename Done>
void SpinThen(Done done, bool sleep, std::atomic<std::uint32_t>& value, std::uint32_t seen) {
  const auto start = std::chrono::steady_clock::now();
  for (unsigned k = 1;; ++k) {
    if (done()) return;
    Relax();
    if ((k & 255u) == 0 && std::chrono::steady_clock::now() - start > kSpinTime) break;
  }
  while (!done()) {
    if (sleep)
      value.wait(seen, std::memory_order_acquire);
    else
      std::this_thread::yield();
  }
}

}  // namespace

StepWorkers::StepWorkers() : helper_([this] { HelperLoop(); }) {}

StepWorkers::~StepWorkers() {
  quit_.store(true, std::memory_order_release);
  posted_.fetch_add(1, std::memory_order_acq_rel);
  posted_.notify_one();
  helper_.join();
}

void StepWorkers::RunRaw(int count, RawTask task, void* context) {
  if (count <= 0) return;
  const int half = count / 2;
  task_ = task;
  context_ = context;
  begin_ = half;
  end_ = count;
  const std::uint32_t ticket = posted_.fetch_add(1, std::memory_order_acq_rel) + 1;
  posted_.notify_one();
  task(context, 0, 0, half);
  SpinThen([&] { return finished_.load(std::memory_order_acquire) == ticket; }, false, finished_, ticket);
}

void StepWorkers::HelperLoop() {
  std::uint32_t seen = 0;
  for (;;) {
    SpinThen([&] { return posted_.load(std::memory_order_acquire) != seen; }, true, posted_, seen);
    seen = posted_.load(std::memory_order_acquire);
    if (quit_.load(std::memory_order_acquire)) return;
    task_(context_, 1, begin_, end_);
    finished_.store(seen, std::memory_order_release);
  }
}
