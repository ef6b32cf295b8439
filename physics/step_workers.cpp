// The helper threads of the step's shared loops.
#include "physics/step_workers.h"

#include <chrono>

namespace {

// How long a helper spins for the next loop before it sleeps. The loops of one sub-step follow each
// other within a fraction of this; between frames the helpers sleep.
constexpr auto kHelperSpinTime = std::chrono::microseconds(500);

// The word of next_: loop number in the top 24 bits, rounds in the next 20, the next round in the low 20.
constexpr int kRoundBits = 20;
constexpr std::uint64_t kRoundMask = (std::uint64_t{1} << kRoundBits) - 1;
constexpr std::uint32_t kLoopMask = (1u << 24) - 1;

constexpr std::uint64_t Pack(std::uint32_t loop, int rounds, int next) {
  return (std::uint64_t{loop & kLoopMask} << (2 * kRoundBits)) | (std::uint64_t(rounds) << kRoundBits) |
         std::uint64_t(next);
}
constexpr std::uint32_t LoopOf(std::uint64_t word) { return static_cast<std::uint32_t>(word >> (2 * kRoundBits)); }
constexpr int RoundsOf(std::uint64_t word) { return static_cast<int>((word >> kRoundBits) & kRoundMask); }
constexpr int NextOf(std::uint64_t word) { return static_cast<int>(word & kRoundMask); }

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

StepWorkers::StepWorkers(int threads) {
  try {
    for (int worker = 1; worker < threads; ++worker) helpers_.emplace_back([this, worker] { HelperLoop(worker); });
  } catch (...) {
    quit_.store(true);
    posted_.fetch_add(1);
    posted_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
    throw;
  }
}

StepWorkers::~StepWorkers() {
  quit_.store(true);
  posted_.fetch_add(1);
  posted_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void StepWorkers::TakeRounds(std::uint32_t loop, int worker) {
  std::uint64_t word = next_.load(std::memory_order_acquire);
  for (;;) {
    if (LoopOf(word) != (loop & kLoopMask) || NextOf(word) >= RoundsOf(word)) return;
    if (!next_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      continue;
    // While this round is unfinished the caller cannot begin another loop, so the task stays.
    task_(context_, worker, NextOf(word));
    done_.fetch_add(1, std::memory_order_acq_rel);
    word = next_.load(std::memory_order_acquire);
  }
}

void StepWorkers::RunRaw(int rounds, RawTask task, void* context) {
  if (rounds <= 0) return;
  if (helpers_.empty() || rounds == 1 || static_cast<std::uint64_t>(rounds) > kRoundMask) {
    for (int round = 0; round < rounds; ++round) task(context, 0, round);
    return;
  }
  loop_ += 1;
  task_ = task;
  context_ = context;
  done_.store(0, std::memory_order_relaxed);
  next_.store(Pack(loop_, rounds, 0), std::memory_order_release);
  posted_.store(loop_);
  if (sleepers_.load() > 0) posted_.notify_all();
  TakeRounds(loop_, 0);
  // Only rounds that helpers took are left; they are being run.
  for (unsigned k = 1; done_.load(std::memory_order_acquire) != rounds; ++k) {
    if ((k & 1023u) == 0)
      std::this_thread::yield();
    else
      Relax();
  }
}

void StepWorkers::HelperLoop(int worker) {
  // Every helper starts before the first loop is posted, but may run only after it: it counts from 0.
  std::uint32_t seen = 0;
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    for (unsigned k = 1; posted_.load(std::memory_order_acquire) == seen; ++k) {
      Relax();
      if ((k & 255u) != 0 || std::chrono::steady_clock::now() - start < kHelperSpinTime) continue;
      sleepers_.fetch_add(1);
      if (posted_.load() == seen) posted_.wait(seen);
      sleepers_.fetch_sub(1);
    }
    seen = posted_.load(std::memory_order_acquire);
    if (quit_.load()) return;
    TakeRounds(seen, worker);
  }
}
