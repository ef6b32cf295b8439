// The processor-time backstop of one script run. The engines bound a run by counted work (instructions,
// steps, bytes), which decides every ordinary outcome and replays the same; this stops a run that spends
// far more time than its counts say, in work that happens inside a single instruction of an engine or a
// built-in. The limit is processor time of the calling thread, so a busy machine that takes the
// processor away never stops an honest run; a run stopped here is one that no honest script needs.
#pragma once

#include <cstdint>

// Processor time one top-level run or entry call may take. The counted budgets end the worst counted
// work well before it; the sanitizer builds run the engines' own code several times slower, and their
// tests compare counted outcomes on a busy machine.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::int64_t kScriptTimeLimitNanoseconds = 2'000'000'000;
#else
inline constexpr std::int64_t kScriptTimeLimitNanoseconds = 250'000'000;
#endif

// The limit of the runs that start now: kScriptTimeLimitNanoseconds, unless a ScopedScriptTimeLimit
// lives.
std::int64_t ScriptTimeLimitNanoseconds();

// For the tests that check what a counted budget does: while one lives, runs get this limit instead,
// so that a busy machine, which stretches processor time too, cannot end them before their counts do.
class ScopedScriptTimeLimit {
 public:
  explicit ScopedScriptTimeLimit(std::int64_t nanoseconds);
  ~ScopedScriptTimeLimit();
  ScopedScriptTimeLimit(const ScopedScriptTimeLimit&) = delete;
  ScopedScriptTimeLimit& operator=(const ScopedScriptTimeLimit&) = delete;

 private:
  std::int64_t outer_;
};

// Units of weight between two looks at the time: a look costs a few nanoseconds, and the clock itself
// (a system call) is read at most about once a millisecond of elapsed time, and never in a run that
// ends sooner: the limit is counted from the first reading, a millisecond or so after the start.
inline constexpr int kScriptTimeLookInterval = 4096;

class ScriptTimeBackstop {
 public:
  // The run starts now.
  void Start();

  // Counts weight toward the next look at the time; true when the run is past its limit, and from then
  // on until the next Start. A weight of kScriptTimeLookInterval looks every time.
  bool Passed(int weight) {
    if (passed_) return true;
    countdown_ -= weight;
    if (countdown_ > 0) return false;
    countdown_ = kScriptTimeLookInterval;
    return Look();
  }

 private:
  bool Look();

  std::int64_t deadline_ = 0;     // thread processor time, nanoseconds; 0 until the clock is first read
  std::uint64_t lastRead_ = 0;    // elapsed-time counter at the start or the last clock read
  int countdown_ = kScriptTimeLookInterval;
  bool passed_ = false;
};
