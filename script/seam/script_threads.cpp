#include "script/seam/script_threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/check.h"
#include "script/seam/script_time_limits.h"

namespace {

// How often a waiting caller reads the script thread's clock; a call that ends sooner wakes it at once.
constexpr auto kLookInterval = std::chrono::milliseconds(1);
// The nice value of a thread given up on where the idle policy is refused: the lowest priority.
constexpr int kGivenUpThreadNice = 19;

// Where a call stands toward the program: outside it, inside it (the caller waits on), or given up.
enum Access : int { kOutside, kInside, kGivenUp };

struct Worker;
struct Call;

struct FrameWork {
  std::function<void()> work;
  Call* from = nullptr;                       // the call that waits for it; null for queued work
  bool* finished = nullptr;                   // set when it has run or was refused; null for queued work
  bool* ran = nullptr;                        // whether it ran; null for queued work
  std::condition_variable* wake = nullptr;    // the waiting script thread's
};

struct Call {
  std::shared_ptr<ScriptTask> task;
  Worker* worker = nullptr;
  Call* root = nullptr;          // the call the frame's thread waits for (this one when it made it)
  std::int64_t bound = 0;        // processor time after which the caller gives up, nanoseconds
  std::int64_t limit = 0;        // processor time after which the interpreter ends the call
  std::int64_t cpuStart = 0;     // the thread's clock when the call started
  std::int64_t cpuEnd = 0;       // and when it ended
  std::int64_t nested = 0;       // processor time of the calls this one made, on other threads
  // Processor time the frame's thread spent on the work this call handed over (and, on a root call,
  // on the queued work of all its calls). Written by the frame's thread, read by the call's own.
  std::atomic<std::int64_t> handedOver{0};
  std::atomic<int> access{kOutside};
  bool done = false;
  std::condition_variable wake;  // the caller's
  std::deque<FrameWork> frameWork;  // on a root call: work for the frame's thread, in order
};

struct Worker {
  clockid_t clock{};
  pthread_t thread{};
  pid_t id = 0;  // the kernel's id of the thread, set when it starts
  std::condition_variable wake;
  std::shared_ptr<Call> call;  // the call it runs; null while idle
};

// One for the program, never destroyed: a thread given up on may still use it while the program exits.
struct Pool {
  std::mutex mutex;
  std::vector<Worker*> idle;
  int abandoned = 0;
  std::uint64_t givenUp = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

thread_local Worker* t_worker = nullptr;
thread_local Call* t_call = nullptr;  // the call this script thread runs
thread_local int t_accessDepth = 0;
thread_local std::int64_t t_callsSpent = 0;  // ScriptCallsProcessorTime of this thread

std::int64_t ReadClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::int64_t OwnClock() { return ReadClock(CLOCK_THREAD_CPUTIME_ID); }

// What the call running on this thread has spent: its own time, its nested calls' and its hand-overs'.
std::int64_t Spent(const Call& call) { return OwnClock() - call.cpuStart + call.nested + call.handedOver.load(); }

// The same, read by another thread (the caller, or the frame's thread) while the call runs or waits.
std::int64_t SpentSeenFromOutside(const Call& call) {
  return ReadClock(call.worker->clock) - call.cpuStart + call.nested + call.handedOver.load();
}

// From the moment a call is given up its thread yields to every other: the lowest policy, or where that
// is refused the highest nice value. It never goes back (an unprivileged thread may not raise its
// priority again), so the thread ends with the call instead of returning to the pool.
void LowerGivenUpThread(const Worker& worker) {
  sched_param param{};
  param.sched_priority = 0;
  if (pthread_setschedparam(worker.thread, SCHED_IDLE, &param) == 0) return;
  if (worker.id != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(worker.id), kGivenUpThreadNice);
}

void WorkerMain(Worker* worker) {
  t_worker = worker;
  Pool& pool = ThePool();
  std::unique_lock lock(pool.mutex);
  worker->id = gettid();
  for (;;) {
    worker->wake.wait(lock, [worker] { return worker->call != nullptr; });
    const std::shared_ptr<Call> call = worker->call;
    lock.unlock();
    t_call = call.get();
    call->task->Run();
    t_call = nullptr;
    t_accessDepth = 0;
    const std::int64_t end = OwnClock();
    lock.lock();
    if (call->access.load() == kGivenUp) {
      lock.unlock();
      call->task->Release();
      lock.lock();
      --pool.abandoned;
      worker->call.reset();
      lock.unlock();
      delete worker;  // no longer anyone's: the pool never lists a thread given up on
      return;
    }
    call->cpuEnd = end;
    call->done = true;
    call->wake.notify_all();
    worker->call.reset();
    pool.idle.push_back(worker);
  }
}

// An idle worker, or a new one; null when none can be made. Called with the pool's mutex held.
Worker* TakeWorker(Pool& pool) {
  if (!pool.idle.empty()) {
    Worker* worker = pool.idle.back();
    pool.idle.pop_back();
    return worker;
  }
  auto* worker = new Worker;
  try {
    std::thread thread(WorkerMain, worker);
    worker->thread = thread.native_handle();
    if (pthread_getcpuclockid(thread.native_handle(), &worker->clock) != 0) {
      // Cannot happen for a thread that runs; without its clock no bound could be kept.
      thread.detach();
      return nullptr;
    }
    thread.detach();  // the program never waits for a script thread, not even when it exits
  } catch (const std::system_error&) {
    delete worker;
    return nullptr;
  }
  return worker;
}

// Runs the frame's work of a root call, in order. Called with the lock held; returns with it held. The
// processor time each piece takes counts toward the call that waits for it (queued work toward the
// root call), and a call that has spent its bound gets no more work done for it: its piece is refused.
void RunFrameWork(Call& call, std::unique_lock<std::mutex>& lock) {
  while (!call.frameWork.empty()) {
    FrameWork item = std::move(call.frameWork.front());
    call.frameWork.pop_front();
    Call& spender = item.from != nullptr ? *item.from : call;
    const bool refused = item.from != nullptr && SpentSeenFromOutside(spender) > spender.bound;
    if (!refused) {
      lock.unlock();
      const std::int64_t start = OwnClock();
      item.work();
      spender.handedOver += OwnClock() - start;
      lock.lock();
    }
    if (item.finished != nullptr) {
      *item.ran = !refused;
      *item.finished = true;
      item.wake->notify_all();
    }
  }
}

}  // namespace

ScriptCallEnd RunScriptCall(const std::shared_ptr<ScriptTask>& task) {
  Call* const outer = t_call;
  Pool& pool = ThePool();
  std::unique_lock lock(pool.mutex);
  if (pool.abandoned >= kMaxAbandonedScriptThreads) return ScriptCallEnd::kRefused;
  Worker* const worker = TakeWorker(pool);
  if (worker == nullptr) return ScriptCallEnd::kRefused;

  auto call = std::make_shared<Call>();
  call->task = task;
  call->worker = worker;
  if (outer != nullptr) {
    const std::int64_t spent = Spent(*outer);
    call->root = outer->root;
    call->bound = std::max<std::int64_t>(outer->bound - spent, 0);
    call->limit = std::max<std::int64_t>(outer->limit - spent, 0);
  } else {
    call->root = call.get();
    call->limit = ScriptTimeLimit();
    call->bound = ScriptGiveUpTime(call->limit);
  }
  call->cpuStart = ReadClock(worker->clock);
  worker->call = call;
  worker->wake.notify_one();

  const bool isRoot = call->root == call.get();
  bool givenUp = false;
  std::int64_t spent = 0;
  for (;;) {
    if (isRoot) RunFrameWork(*call, lock);
    if (call->done) {
      spent = call->cpuEnd - call->cpuStart + call->nested + call->handedOver.load();
      break;
    }
    spent = SpentSeenFromOutside(*call);
    int outside = kOutside;
    if (spent > call->bound && call->access.compare_exchange_strong(outside, kGivenUp)) {
      LowerGivenUpThread(*worker);
      givenUp = true;
      ++pool.abandoned;
      ++pool.givenUp;
      break;
    }
    call->wake.wait_for(lock, kLookInterval);
  }
  if (isRoot) RunFrameWork(*call, lock);  // what the call handed over before it was given up
  if (outer != nullptr) outer->nested += spent;
  else t_callsSpent += spent;
  return givenUp ? ScriptCallEnd::kGivenUp : ScriptCallEnd::kDone;
}

bool EnterProgram() {
  Call* const call = t_call;
  if (call == nullptr) return true;
  if (t_accessDepth > 0) {
    ++t_accessDepth;
    return true;
  }
  int outside = kOutside;
  if (!call->access.compare_exchange_strong(outside, kInside)) return false;
  t_accessDepth = 1;
  return true;
}

void LeaveProgram() {
  Call* const call = t_call;
  if (call == nullptr) return;
  VANTOR_CHECK(t_accessDepth > 0);
  if (--t_accessDepth == 0) call->access.store(kOutside);
}

std::int64_t ScriptCallClock() {
  const Call* const call = t_call;
  return OwnClock() + (call != nullptr ? call->handedOver.load() : 0);
}

std::int64_t ScriptCallDeadline() {
  const Call* const call = t_call;
  if (call == nullptr) return OwnClock() + ScriptTimeLimit();
  return call->cpuStart + call->limit - call->nested;
}

bool RunOnFrameThread(const std::function<void()>& work) {
  Call* const call = t_call;
  if (call == nullptr) {
    work();
    return true;
  }
  VANTOR_CHECK(t_accessDepth > 0);
  Pool& pool = ThePool();
  std::unique_lock lock(pool.mutex);
  bool finished = false;
  bool ran = false;
  call->root->frameWork.push_back({work, call, &finished, &ran, &t_worker->wake});
  call->root->wake.notify_all();
  t_worker->wake.wait(lock, [&finished] { return finished; });
  return ran;
}

void QueueOnFrameThread(std::function<void()> work) {
  Call* const call = t_call;
  if (call == nullptr) {
    work();
    return;
  }
  VANTOR_CHECK(t_accessDepth > 0);
  Pool& pool = ThePool();
  const std::lock_guard lock(pool.mutex);
  call->root->frameWork.push_back({std::move(work)});
}

int AbandonedScriptThreads() {
  Pool& pool = ThePool();
  const std::lock_guard lock(pool.mutex);
  return pool.abandoned;
}

std::uint64_t GivenUpScriptCalls() {
  Pool& pool = ThePool();
  const std::lock_guard lock(pool.mutex);
  return pool.givenUp;
}

std::int64_t ScriptCallsProcessorTime() { return t_callsSpent; }
