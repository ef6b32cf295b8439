// The script threads with tasks of the test's own: work handed to the frame's thread runs there in
// order before the caller goes on; a call past its bound is given up only while it is outside the
// program, refuses the program from then on and frees what it holds on its own thread.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "script/seam/script_threads.h"
#include "script/seam/script_time_backstop.h"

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
  const auto task = Task([&refused] {
    Spin(20 * kNearBound);
    refused = !EnterProgram();
    if (!refused) LeaveProgram();
  });
  const std::uint64_t before = GivenUpScriptCalls();
  EXPECT_EQ(RunScriptCall(task), ScriptCallEnd::kGivenUp);
  EXPECT_EQ(GivenUpScriptCalls(), before + 1);
  TearDown();  // waits until the thread has ended the task
  EXPECT_TRUE(refused);
  EXPECT_TRUE(task->released);
}

TEST_F(ScriptThreadsTest, ACallInsideTheProgramIsNotGivenUpUntilItLeaves) {
  const auto task = Task([] {
    ASSERT_TRUE(EnterProgram());
    Spin(10 * kNearBound);
    LeaveProgram();
  });
  EXPECT_EQ(RunScriptCall(task), ScriptCallEnd::kDone);
  EXPECT_FALSE(task->released);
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
    Spin(kNestedBound / 4);
    ASSERT_TRUE(EnterProgram());
    innerEnd = RunScriptCall(Task([] { Spin(4 * kNestedBound); }));
    deadlineLeft = ScriptCallDeadline() - ThreadNanoseconds();
    LeaveProgram();
  });
  const ScriptCallEnd outerEnd = RunScriptCall(outer);
  EXPECT_TRUE(outerEnd == ScriptCallEnd::kDone || outerEnd == ScriptCallEnd::kGivenUp);
  EXPECT_EQ(innerEnd, ScriptCallEnd::kGivenUp);
  EXPECT_LT(deadlineLeft, 0);
}

}  // namespace
