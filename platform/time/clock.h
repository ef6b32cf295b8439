// Time for the frame loop and the application timer. Everything that measures time takes a Clock,
// so tests can drive time by hand.
#pragma once

#include <chrono>
#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a steady clock as a 32-bit count that wraps around (about every 49.7 days);
  // callers subtract two readings as unsigned numbers.
  virtual std::uint32_t Milliseconds() = 0;
  // Seconds on the same steady clock, at full resolution.
  virtual double Seconds() = 0;
  // Blocks the calling thread for about the given time.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

class SteadyClock : public Clock {
 public:
  SteadyClock();
  std::uint32_t Milliseconds() override;
  double Seconds() override;
  void Sleep(std::uint32_t milliseconds) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// A clock that moves only when told to; Sleep advances it.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::uint32_t startMs = 0) : ms_(startMs) {}
  std::uint32_t Milliseconds() override { return ms_; }
  double Seconds() override { return seconds_; }
  void Sleep(std::uint32_t milliseconds) override { Advance(milliseconds); }
  void Advance(std::uint32_t milliseconds) {
    ms_ += milliseconds;
    seconds_ += milliseconds / 1000.0;
  }

 private:
  std::uint32_t ms_;
  double seconds_ = 0.0;
};
