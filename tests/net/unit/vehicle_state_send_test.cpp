// The send rule of the own vehicle state: only with players, only after more than 125 ms, across the
// clock's wrap-around; a send that is not due leaves the last send's time alone.
#include "net/vehicle_state_send.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VehicleStateSend, IsDueWithPlayersAfterMoreThan125Milliseconds) {
  const struct {
    const char* what;
    std::uint32_t last;
    int players;
    std::uint32_t now;
    bool due;
  } cases[] = {
      {"no session", 0, 0, 10000, false},
      {"exactly 125 ms", 1000, 1, 1125, false},
      {"126 ms", 1000, 1, 1126, true},
      {"across the wrap-around", 0xFFFFFFF0u, 1, 0x70u, true},
      {"just before the wrap-around", 0xFFFFFFF0u, 1, 0x6Du, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint32_t last = c.last;
    EXPECT_EQ(VehicleStateSendDue(last, c.players, c.now), c.due);
    EXPECT_EQ(last, c.due ? c.now : c.last);
  }
}

}  // namespace
