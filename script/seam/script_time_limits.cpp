#include "script/seam/script_time_limits.h"

#include <atomic>

#include "script/seam/script_threads.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// The cheap counter that decides when the clock is worth reading: the processor's cycle counter where
// there is one (reading the thread's clock is a system call of several hundred nanoseconds), else none,
// and then every look reads the clock.
#if defined(__x86_64__) || defined(__i386__)
constexpr std::uint64_t kCyclesBetweenReads = std::uint64_t{1} << 21;  // about a millisecond
std::uint64_t Cycles() { return __rdtsc(); }
bool ClockReadDue(std::uint64_t& lastRead) {
  const std::uint64_t now = Cycles();
  if (now - lastRead < kCyclesBetweenReads) return false;
  lastRead = now;
  return true;
}
#else
std::uint64_t Cycles() { return 0; }
bool ClockReadDue(std::uint64_t&) { return true; }
#endif

std::atomic<std::int64_t> g_limit{kScriptTimeLimitNanoseconds};

}  // namespace

std::int64_t ScriptTimeLimit() { return g_limit.load(std::memory_order_relaxed); }
void SetScriptTimeLimit(std::int64_t nanoseconds) { g_limit.store(nanoseconds, std::memory_order_relaxed); }

ScopedScriptTimeLimit::ScopedScriptTimeLimit(std::int64_t nanoseconds)
    : outer_(g_limit.exchange(nanoseconds, std::memory_order_relaxed)) {}

ScopedScriptTimeLimit::~ScopedScriptTimeLimit() { g_limit.store(outer_, std::memory_order_relaxed); }

void ScriptTimeBackstop::Start() { Start(ScriptCallClock() + ScriptTimeLimit()); }

void ScriptTimeBackstop::Start(std::int64_t deadline) {
  deadline_ = deadline;
  lastRead_ = Cycles();
  countdown_ = kScriptTimeLookInterval;
  passed_ = false;
}

bool ScriptTimeBackstop::Look() {
  if (!ClockReadDue(lastRead_)) return false;
  passed_ = ScriptCallClock() > deadline_;
  return passed_;
}
