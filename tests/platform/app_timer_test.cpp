/*
 * Tests AppTimer driven by a ManualClock, so time moves only when the test advances it and every
 * result is exact. Run takes a TimerCommand or a plain int and returns seconds. The tests show
 * application time leaving out stopped spans, elapsed time measured between calls, and -1 for
 * unknown commands.
 */
#include "platform/time/app_timer.h"

#include <gtest/gtest.h>

TEST(AppTimer, StoppedTimeDoesNotCount) {
  ManualClock clock;
  AppTimer timer(clock);
  timer.Run(TimerCommand::Reset);
  clock.Advance(1000);
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::ApplicationTime), 1.0);
  timer.Run(TimerCommand::Stop);
  clock.Advance(5000);
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::ApplicationTime), 1.0);
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::ElapsedTime), 0.0);  // right after a stop, while stopped
  // 6.0 is the 1 s before the stop plus the 5 s while stopped.
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::AbsoluteTime), 6.0);  // absolute time reads the clock
  timer.Run(TimerCommand::Start);
  clock.Advance(500);
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::ApplicationTime), 1.5);
}

TEST(AppTimer, ElapsedTimeAndAdvance) {
  ManualClock clock;
  AppTimer timer(clock);
  timer.Run(TimerCommand::Reset);
  clock.Advance(250);
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::ElapsedTime), 0.25);
  clock.Advance(100);
  EXPECT_DOUBLE_EQ(timer.Run(TimerCommand::ElapsedTime), 0.1);
  timer.Run(TimerCommand::Stop);
  timer.Run(TimerCommand::Advance);
  // 0.25 + 0.1 counted before the stop, plus 0.1 from the Advance command, gives 0.45.
  EXPECT_NEAR(timer.Run(TimerCommand::ApplicationTime), 0.45, 1e-12);
}

TEST(AppTimer, UnknownCommandsGiveMinusOne) {
  ManualClock clock;
  AppTimer timer(clock);
  for (int command : {-1, 7, 100}) EXPECT_EQ(timer.Run(command), -1.0) << command;
  // Command 5 is accepted and returns 0 rather than -1.
  EXPECT_EQ(timer.Run(5), 0.0);
}
