// StepWorkers: a helper thread that takes half of a loop of the world step whose rounds are independent
// (each writes only its own chip and its own scratch), while the calling thread runs the other half.
// The results do not depend on how the loop is split, so a threaded step gives the serial step's results
// bit for bit. The helper waits spinning for a short while between loops (a step hands over dozens of
// loops a frame) and sleeps after that.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class StepWorkers {
 public:
  // The number of threads a loop is shared among: the caller and the helper.
  static constexpr int kThreads = 2;

  StepWorkers();
  ~StepWorkers();
  StepWorkers(const StepWorkers&) = delete;
  StepWorkers& operator=(const StepWorkers&) = delete;

  // Runs task(worker, begin, end) over [0, count): worker 0 (the caller) takes the lower half, worker 1
  // (the helper) the upper half. Returns when both are done; the task's writes are then visible here.
  template <typename Task>
  void Run(int count, Task& task) {
    RunRaw(count, [](void* context, int worker, int begin, int end) {
      (*static_cast<Task*>(context))(worker, begin, end);
    }, &task);
  }

 private:
  using RawTask = void (*)(void* context, int worker, int begin, int end);
  void RunRaw(int count, RawTask task, void* context);
  void HelperLoop();

  RawTask task_ = nullptr;
  void* context_ = nullptr;
  int begin_ = 0;
  int end_ = 0;
  // Each flag on a cache line of its own: the waiting thread reads it in a loop.
  alignas(64) std::atomic<std::uint32_t> posted_{0};    // loops handed over so far
  alignas(64) std::atomic<std::uint32_t> finished_{0};  // loops the helper has finished
  alignas(64) std::atomic<bool> quit_{false};
  std::thread helper_;
};
