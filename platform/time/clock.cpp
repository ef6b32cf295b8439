/*
 * Reads std::chrono::steady_clock: Milliseconds from the clock's epoch truncated to 32 bits,
 * Seconds from construction, and Sleep through the standard thread sleep.
 */
#include "platform/time/clock.h"

#include <thread>

SteadyClock::SteadyClock() : start_(std::chrono::steady_clock::now()) {}

std::uint32_t SteadyClock::Milliseconds() {
  const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
  // Truncating to 32 bits is the wrap-around the callers expect.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

double SteadyClock::Seconds() {
  // Measured from start_, so the first reading after construction is near zero.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SteadyClock::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
