/*
 * Table tests for DecideFrame, a pure function of a FrameLoopInput that returns the action, a
 * sleep time and the new lastFrameStart. As the cases show, an inactive window always waits for
 * events. An early frame sleeps the rest of the interval, even when paused. Otherwise a pause, a
 * not-ready state or a modal box restarts the interval at now, and a due frame runs and starts at
 * now.
 */
#include "platform/time/frame_due.h"

#include <gtest/gtest.h>

TEST(DecideFrame, Table) {
  const struct {
    const char* name;
    FrameLoopInput in;
    FrameAction action;
    std::uint32_t sleepMs;
    std::uint32_t lastFrameStart;
  } cases[] = {
      {"due exactly at the interval", {1033, 1000, 33, true, true, 0, 0}, FrameAction::RunFrame, 0, 1033},
      {"late frames start now", {1100, 1000, 33, true, true, 0, 0}, FrameAction::RunFrame, 0, 1100},
      {"early: sleep the rest", {1010, 1000, 33, true, true, 0, 0}, FrameAction::Sleep, 23, 1000},
      {"one millisecond early", {1032, 1000, 33, true, true, 0, 0}, FrameAction::Sleep, 1, 1000},
      {"limit off runs at once", {1000, 1000, 0, true, true, 0, 0}, FrameAction::RunFrame, 0, 1000},
      {"wrap-around: due", {10, 0xFFFFFFF0u, 33, true, true, 0, 0}, FrameAction::Sleep, 7, 0xFFFFFFF0u},
      {"wrap-around: early", {5, 0xFFFFFFF0u, 33, true, true, 0, 0}, FrameAction::Sleep, 12, 0xFFFFFFF0u},
      {"wrap-around: late", {40, 0xFFFFFFF0u, 33, true, true, 0, 0}, FrameAction::RunFrame, 0, 40},
      {"inactive waits for events", {2000, 1000, 33, false, true, 0, 0}, FrameAction::WaitForEvents, 0, 1000},
      {"inactive even with the limit off", {2000, 1000, 0, false, true, 0, 0}, FrameAction::WaitForEvents, 0, 1000},
      {"paused: interval restarts, no frame", {2000, 1000, 33, true, false, 1, 0}, FrameAction::StartInterval, 0, 2000},
      {"nested pause", {2000, 1000, 33, true, true, 2, 0}, FrameAction::StartInterval, 0, 2000},
      {"not ready", {2000, 1000, 33, true, false, 0, 0}, FrameAction::StartInterval, 0, 2000},
      {"inside a modal box", {2000, 1000, 33, true, true, 0, 1}, FrameAction::StartInterval, 0, 2000},
      {"paused and early still sleeps", {1010, 1000, 33, true, false, 1, 0}, FrameAction::Sleep, 23, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameDecision d = DecideFrame(c.in);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.sleepMs, c.sleepMs);
    EXPECT_EQ(d.lastFrameStart, c.lastFrameStart);
  }
}

// Each decision's lastFrameStart is fed back while time steps by one millisecond. The count of 30
// relies on a default FrameLoopInput being active and ready with a 33 ms limit.
TEST(DecideFrame, ThirtyThreeMillisecondsGiveAboutThirtyFramesPerSecond) {
  FrameLoopInput in;
  int frames = 0;
  for (in.now = 0; in.now < 1000; ++in.now) {
    const FrameDecision d = DecideFrame(in);
    in.lastFrameStart = d.lastFrameStart;
    if (d.action == FrameAction::RunFrame) ++frames;
  }
  EXPECT_EQ(frames, 30);  // at 0, 33, ..., 957 (the first interval starts at 0 already)
}
