// For a test that checks what a script's counted budget does (where a run stops, which error it gets):
// while one lives, the processor-time bound is far out of the way, so that only the counts end the
// test's runs however busy the machine is. Tests of the time bound itself do without it.
#pragma once

#include <cstdint>

#include "script/seam/script_time_limits.h"

class CountsDecide {
 public:
  CountsDecide() = default;
  CountsDecide(const CountsDecide&) = delete;
  CountsDecide& operator=(const CountsDecide&) = delete;

 private:
  static constexpr std::int64_t kOutOfTheWayNanoseconds = std::int64_t{600} * 1'000'000'000;
  ScopedScriptTimeLimit limit_{kOutOfTheWayNanoseconds};
};
