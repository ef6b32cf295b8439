// The application timer: application time that stands still while the program is paused, the time
// elapsed since the last query, and absolute time, all in seconds.
#pragma once

#include "platform/time/clock.h"

enum class TimerCommand {
  Reset = 0,         // base := now; running
  Start = 1,         // leaves the stopped state; the stopped time does not count
  Stop = 2,          // application time stands still
  Advance = 3,       // while stopped, moves the stop time 0.1 s forward
  AbsoluteTime = 4,  // now, read from the clock even while stopped
  ApplicationTime = 5,
  ElapsedTime = 6,   // since the last query that marked the time
};

class AppTimer {
 public:
  explicit AppTimer(Clock& clock) : clock_(clock) {}
  // Runs a command; the result is seconds (0 for the commands that only change state, -1 for an
  // unknown command).
  double Run(TimerCommand command);
  double Run(int command);

 private:
  Clock& clock_;
  double base_ = 0.0;
  double stopTime_ = 0.0;
  double lastElapsed_ = 0.0;
  bool stopped_ = false;
};
