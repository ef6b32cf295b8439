// The processor-time limits of one script run or call, behind the counted budgets. The engines bound a
// run by counted work (instructions, steps, bytes), which decides every ordinary outcome and replays the
// same. Behind the counts there are two times: the limit, at which the backstop below ends a run that
// spends far more time than its counts say (in work inside a single instruction of an engine or a
// built-in) with the budget's error, and a quarter past it the give-up time, at which the caller of a
// Lua call stops waiting for it (script_threads.h). Both count processor time of the run (its own
// thread's, and what other threads did for it), so a busy machine that takes the processor away never
// stops an honest run; a run stopped by either is one that no honest script needs.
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

// The limit in force: kScriptTimeLimitNanoseconds unless a test or a tool set another (a test that
// checks what the counted budgets decide sets it out of their way; one that checks the time bound
// brings it near).
std::int64_t ScriptTimeLimit();
void SetScriptTimeLimit(std::int64_t nanoseconds);

// Processor time after which the caller of a Lua call stops waiting for it (script_threads.h): a
// quarter past the limit, so that a call the interpreter can still stop ends at the limit with its
// state kept, and only one stuck inside a single step of the interpreter is given up.
inline constexpr std::int64_t ScriptGiveUpTime(std::int64_t limit) { return limit + limit / 4; }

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
// (a system call) is read at most about once a millisecond of elapsed time.
inline constexpr int kScriptTimeLookInterval = 4096;

class ScriptTimeBackstop {
 public:
  // The run starts now, with the limit in force.
  void Start();
  // The run starts now and may go on until the run's clock (ScriptCallClock, script_threads.h: the
  // calling thread's processor time and what the frame's thread did for its call) reads deadline, in
  // nanoseconds.
  void Start(std::int64_t deadline);
  // Time the run spent elsewhere (in a call it made on another thread) counts toward its limit.
  void Spend(std::int64_t nanoseconds) { deadline_ -= nanoseconds; }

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

  std::int64_t deadline_ = 0;     // thread processor time, nanoseconds
  std::uint64_t lastRead_ = 0;    // elapsed-time counter at the start or the last clock read
  int countdown_ = kScriptTimeLookInterval;
  bool passed_ = false;
};
