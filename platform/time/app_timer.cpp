/*
 * Answers timer commands from the clock, keeping a base for application time, a stop time that
 * stands for "now" while stopped, and the mark that elapsed time is measured from. Start moves the
 * base forward by the stopped span, so time spent stopped never counts as application time.
 */
#include "platform/time/app_timer.h"

double AppTimer::Run(int command) {
  if (command < 0 || command > static_cast<int>(TimerCommand::ElapsedTime)) return -1.0;
  return Run(static_cast<TimerCommand>(command));
}

double AppTimer::Run(TimerCommand command) {
  // While stopped "now" is the stop time, except for starting and for absolute time.
  double now = 0.0;
  if (stopped_ && command != TimerCommand::Start && command != TimerCommand::AbsoluteTime) {
    now = stopTime_;
  } else {
    now = clock_.Seconds();
  }
  switch (command) {
    case TimerCommand::Reset:
      base_ = now;
      lastElapsed_ = now;
      stopTime_ = 0.0;
      stopped_ = false;
      return 0.0;
    case TimerCommand::Start:
      // Example: stopped at 10 s with base 2, started at 14 s: the base becomes 6, so application
      // time reads 8 s, as it did at the stop.
      if (stopped_) base_ += now - stopTime_;
      stopTime_ = 0.0;
      lastElapsed_ = now;
      stopped_ = false;
      return 0.0;
    case TimerCommand::Stop:
      // A second stop keeps the first stop time.
      if (!stopped_) stopTime_ = now;
      lastElapsed_ = now;
      stopped_ = true;
      return 0.0;
    case TimerCommand::Advance:
      stopTime_ += 0.1;
      return 0.0;
    case TimerCommand::AbsoluteTime:
      return now;
    case TimerCommand::ApplicationTime:
      return now - base_;
    case TimerCommand::ElapsedTime: {
      const double elapsed = now - lastElapsed_;
      lastElapsed_ = now;
      return elapsed;
    }
  }
  return -1.0;
}
