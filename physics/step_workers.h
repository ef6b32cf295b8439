// StepWorkers: helper threads that share the rounds of a loop of the world step whose rounds are
// independent (each writes only its own chips and its own scratch). The calling thread takes rounds too,
// and Run returns when every round is done. Rounds are handed out one at a time in index order to
// whichever thread is free, so which thread runs a round varies from run to run; since no round reads
// what another writes, the results do not depend on it, and a threaded step gives the serial step's
// results bit for bit. Between loops the helpers wait spinning for a short while (a sub-step hands over
// several loops in quick succession) and then sleep; the caller never waits for a helper that has not
// taken a round, so a helper that is slow to wake (or has no core) only costs its share of the work.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class StepWorkers {
 public:
  // Starts threads - 1 helpers (threads at least 2). Throws std::system_error when a thread cannot start.
  explicit StepWorkers(int threads);
  ~StepWorkers();
  StepWorkers(const StepWorkers&) = delete;
  StepWorkers& operator=(const StepWorkers&) = delete;

  // The calling thread and the helpers.
  int Threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // Runs task(worker, round) for every round in [0, rounds); worker is the number of the thread
  // (0 the caller, 1 and up the helpers), below Threads(). Returns when all are done; their writes are
  // then visible to the caller.
  template <typename Task>
  void Run(int rounds, Task& task) {
    RunRaw(rounds, [](void* context, int worker, int round) { (*static_cast<Task*>(context))(worker, round); },
           &task);
  }

 private:
  using RawTask = void (*)(void* context, int worker, int round);
  void RunRaw(int rounds, RawTask task, void* context);
  // Takes and runs rounds of loop `loop` until none is left or a newer loop has begun.
  void TakeRounds(std::uint32_t loop, int worker);
  void HelperLoop(int worker);

  // The current loop's task: written by the caller only while no round of a loop is left unfinished.
  RawTask task_ = nullptr;
  void* context_ = nullptr;
  // Each counter on a cache line of its own: the threads read them in loops.
  // The loop number (low 24 bits), its rounds and the next round to take, in one word so that a round is
  // taken only from the loop it belongs to.
  alignas(64) std::atomic<std::uint64_t> next_{0};
  alignas(64) std::atomic<std::uint32_t> posted_{0};  // the last loop handed out; the helpers' wake-up word
  alignas(64) std::atomic<int> done_{0};              // rounds of the current loop finished
  alignas(64) std::atomic<int> sleepers_{0};          // helpers asleep, or about to sleep, on posted_
  std::atomic<bool> quit_{false};
  std::uint32_t loop_ = 0;  // the caller's count of loops
  std::vector<std::thread> helpers_;
};
