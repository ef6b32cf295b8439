// The threads the scripts run on. Every top-level run and entry call of a Lua state runs on a script
// thread while its caller (the frame's thread, or a script thread whose built-in runs another script)
// waits for it. The caller waits until the call ends or until the call has spent its bound of processor
// time, read from the script thread's clock; past it the caller gives the call up and goes on. A call
// given up on touches nothing of the program again: the code of a script thread enters the program
// (its tables, the world, the services, files, text lines, output) only through EnterProgram, which
// refuses once the call is given up, and the caller gives up only while the call is outside the
// program. What the call held (its Lua state) is freed by its own thread once the interpreter returns;
// from the moment it is given up that thread runs at the lowest priority, and it ends with the call.
//
// The device and windows belong to the frame's thread: a script thread hands such work over with
// RunOnFrameThread or QueueOnFrameThread, and the waiting frame runs it. The processor time the frame's
// thread spends on it counts toward the call as its own time does, so that no work handed over holds
// the frame past the call's bound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// Script threads given up on that may still be running before a new call refuses to start.
inline constexpr int kMaxAbandonedScriptThreads = 4;

// What one call runs on a script thread.
class ScriptTask {
 public:
  virtual ~ScriptTask() = default;
  // The call itself, on the script thread.
  virtual void Run() = 0;
  // On the script thread after Run, only when the caller gave the call up: frees what the call held.
  virtual void Release() {}
};

enum class ScriptCallEnd {
  kDone,      // the task ran to its end; its results are the caller's
  kGivenUp,   // past its bound: the task belongs to its thread from now on
  kRefused,   // not started: too many threads given up on are still running, or no thread could be made
};

// Runs the task on a script thread and waits for it as above. A call made from a script thread's
// call counts toward that call: its bound is what the outer call has left.
ScriptCallEnd RunScriptCall(const std::shared_ptr<ScriptTask>& task);

// Before code on a script thread touches anything of the program; false when its call was given up,
// and then it touches nothing. Every true is matched by one LeaveProgram, and no Lua error may be
// raised between the two. On any other thread it is always true. Nests.
bool EnterProgram();
void LeaveProgram();

// The clock a script call's time is read on, in nanoseconds: the calling thread's processor time
// (CLOCK_THREAD_CPUTIME_ID) with what the frame's thread spent on the work of the call it runs added.
std::int64_t ScriptCallClock();

// The processor time the running call may still take before the interpreter itself ends it, as a
// deadline on ScriptCallClock: the script call's limit less what it spent, or a fresh limit from now
// outside a script call.
std::int64_t ScriptCallDeadline();

// Work for the frame's thread: run there (at once when called on it) and waited for; or queued to run
// there in order before anything later handed over, and before the call's caller goes on. A script
// thread calls these only while it is inside the program. Work waited for is refused, and false
// returned, once the call has spent its bound (its own time, its nested calls' and its hand-overs'):
// the call is about to end or to be given up.
bool RunOnFrameThread(const std::function<void()>& work);
void QueueOnFrameThread(std::function<void()> work);

// For tests: the script threads given up on that are still running, and the calls given up in all.
int AbandonedScriptThreads();
std::uint64_t GivenUpScriptCalls();

// For measurements: the processor time, in nanoseconds, of the script calls the calling thread made
// and waited for, in all (each as its bound counts it, the calls it made included; a call given up on
// counts up to the moment it was given up).
std::int64_t ScriptCallsProcessorTime();
