// The script threads with tasks of the test's own: work handed to the frame's thread runs there in
// order before the caller goes on; a call past its bound is given up only while it is outside the
// program, refuses the program from then on and frees what it holds on its own thread.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "script/seam/script_threads.h"
#include "script/seam/script_time_limits.h"

namespace {

constexpr std::int64_t kNearBound = 5'000'000;  // 5 ms of processor time
constexpr std::int64_t kNestedBound = 10 * kNearBound;

std::int64_t ThreadNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Spends processor time on the calling thread.
void Spin(std::int64_t nanoseconds) {
  const std::int64_t end = ThreadNanoseconds() + nanoseconds;
  while (ThreadNanoseconds() < end) {
  }
}

class ScriptThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScriptTimeLimit(kNearBound); }
  void TearDown() override {
    SetScriptTimeLimit(kScriptTimeLimitNanoseconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (AbandonedScriptThreads() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(AbandonedScriptThreads(), 0);
  }
};

template <typename Work>
class FunctionTask final : public ScriptTask {
 public:
  explicit FunctionTask(Work work) : work_(std::move(work)) {}
  void Run() override { work_(); }
  void Release() override { released = true; }
  std::atomic<bool> released{false};

 private:
  Work work_;
};

template <typename Work>
std::shared_ptr<FunctionTask<Work>> Task(Work work) {
  return std::make_shared<FunctionTask<Work>>(std::move(work));
}

TEST_F(ScriptThreadsTest, FrameWorkRunsOnTheCallersThreadInOrderBeforeTheCallerGoesOn) {
  SetScriptTimeLimit(kScriptTimeLimitNanoseconds);  // no bound near: a new thread's start may take milliseconds
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> where;
  std::thread::id taskThread;
  const auto task = Task([&] {
    taskThread = std::this_thread::get_id();
    ASSERT_TRUE(EnterProgram());
    QueueOnFrameThread([&] { order.push_back(1); where.push_back(std::this_thread::get_id()); });
    RunOnFrameThread([&] { order.push_back(2); where.push_back(std::this_thread::get_id()); });
    order.push_back(3);  // the awaited work has run before the script thread goes on
    QueueOnFrameThread([&] { order.push_back(4); where.push_back(std::this_thread::get_id()); });
    LeaveProgram();
  });
  EXPECT_EQ(RunScriptCall(task), ScriptCallEnd::kDone);
  EXPECT_NE(taskThread, caller);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(where, (std::vector<std::thread::id>(3, caller)));
  EXPECT_FALSE(task->released);
}

TEST_F(ScriptThreadsTest, ACallPastItsBoundIsGivenUpRefusesTheProgramAndReleasesOnItsThread) {
  std::atomic<bool> refused{false};
  std::atomic<int> policy{-1};
  std::atomic<int> nice{0};
  const auto task = Task([&] {
    // Spends time in small pieces until it is given up, then reads its own priority at once.
    for (int piece = 0; piece < 2000; ++piece) {
      Spin(kNearBound / 10);
      if (!EnterProgram()) {
        refused = true;
        break;
      }
      LeaveProgram();
    }
    policy = sched_getscheduler(0);
    nice = getpriority(PRIO_PROCESS, 0);
  });
  const std::uint64_t before = GivenUpScriptCalls();
  EXPECT_EQ(RunScriptCall(task), ScriptCallEnd::kGivenUp);
  EXPECT_EQ(GivenUpScriptCalls(), before + 1);
  TearDown();  // waits until the thread has ended the task
  EXPECT_TRUE(refused);
  EXPECT_TRUE(task->released);
  EXPECT_TRUE(policy == SCHED_IDLE || nice == 19) << "policy " << policy << ", nice " << nice;
}

// The caller waits a quarter past the limit, so that a call the interpreter ends at its limit keeps its
// state: one that spent a tenth past the limit and then waits outside the program is still the caller's.
TEST_F(ScriptThreadsTest, ACallIsGivenUpOnlyAQuarterPastItsLimit) {
  SetScriptTimeLimit(kNestedBound);
  std::atomic<bool> refused{false};
  const auto task = Task([&] {
    const std::int64_t end = ScriptCallDeadline() + kNestedBound / 10;
    while (ScriptCallClock() < end) {
    }
    // Long enough for the caller to look many times at what the call has spent, and no time spent.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    refused = !EnterProgram();
    if (!refused) LeaveProgram();
  });
  const ScriptCallEnd end = RunScriptCall(task);
  TearDown();  // a call given up goes on with the test's variables
  EXPECT_EQ(end, ScriptCallEnd::kDone);
  EXPECT_FALSE(refused);
}

// What the frame's thread does for a call counts toward the call: a call that only hands work over is
// refused more of it once its bound is spent, and is given up; the frame's thread did no more for it
// than the bound and one piece.
TEST_F(ScriptThreadsTest, WorkHandedToTheFramesThreadCountsTowardTheCallsBound) {
  constexpr std::int64_t kPiece = kNearBound / 5;
  int ran = 0;
  bool refused = false;
  std::int64_t frameTime = 0;  // the frame's thread's own, for the work it ran
  const auto task = Task([&] {
    for (int piece = 0; piece < 500 && EnterProgram(); ++piece) {
      const bool done = RunOnFrameThread([&] {
        const std::int64_t start = ThreadNanoseconds();
        Spin(kPiece);
        frameTime += ThreadNanoseconds() - start;
      });
      LeaveProgram();
      if (!done) {
        refused = true;
        break;
      }
      ++ran;
    }
  });
  const std::int64_t before = ScriptCallsProcessorTime();
  const ScriptCallEnd end = RunScriptCall(task);
  const std::int64_t spent = ScriptCallsProcessorTime() - before;
  TearDown();
  EXPECT_TRUE(refused || end == ScriptCallEnd::kGivenUp) << "the frame's thread worked for the call without end";
  const std::int64_t bound = ScriptGiveUpTime(kNearBound);
  EXPECT_LE(frameTime, bound + 2 * kPiece);
  EXPECT_LE(ran, bound / kPiece + 2);
  EXPECT_GE(spent, frameTime);  // the call's spent time holds what the frame did for it
  std::printf("hand-overs %d, refused %d, frame's time %.1f ms\n", ran, refused ? 1 : 0,
              static_cast<double>(frameTime) / 1e6);
}

// (Once it has left, past its bound, it may be given up before its thread reports the end.)
TEST_F(ScriptThreadsTest, ACallInsideTheProgramIsNotGivenUpUntilItLeaves) {
  std::atomic<bool> spun{false};
  const auto task = Task([&spun] {
    ASSERT_TRUE(EnterProgram());
    Spin(10 * kNearBound);
    spun = true;
    LeaveProgram();
  });
  RunScriptCall(task);
  EXPECT_TRUE(spun) << "given up while inside the program";
  TearDown();
}

// A call made from a call has what the outer one has left: the inner is given up, and its time counts
// toward the outer, whose own limit is then spent (the outer may be given up too once it leaves the
// program: it has used its bound).
// The bound is ten times the others': the outer's own start on its thread (a thread woken, the sanitizers'
// bookkeeping) must not spend what the outer means to leave for the inner.
TEST_F(ScriptThreadsTest, ACallMadeInsideACallHasWhatTheOuterHasLeft) {
  SetScriptTimeLimit(kNestedBound);
  ScriptCallEnd innerEnd = ScriptCallEnd::kDone;
  std::int64_t deadlineLeft = 0;
  const auto outer = Task([&] {
    Spin(kNestedBound * 9 / 10);
    ASSERT_TRUE(EnterProgram());
    innerEnd = RunScriptCall(Task([] { Spin(4 * kNestedBound); }));
    deadlineLeft = ScriptCallDeadline() - ThreadNanoseconds();
    LeaveProgram();
  });
  const ScriptCallEnd outerEnd = RunScriptCall(outer);
  EXPECT_TRUE(outerEnd == ScriptCallEnd::kDone || outerEnd == ScriptCallEnd::kGivenUp);
  EXPECT_EQ(innerEnd, ScriptCallEnd::kGivenUp);
  // The inner was given up when the two together had spent the outer's bound, a quarter past the
  // outer's limit (and what the waiting thread took to look); had the inner had a whole bound of its
  // own, the outer would be past by its own spin more, 1.15 times its limit.
  EXPECT_LT(deadlineLeft, 0);
  EXPECT_GT(deadlineLeft, -kNestedBound * 7 / 10) << "the inner call had more than the outer left";
}

}  // namespace
