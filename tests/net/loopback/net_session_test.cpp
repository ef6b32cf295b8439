// NetSession reports to the events it was given: every player's record as it comes and goes, and each
// message with its sender's record, on 127.0.0.1, through a Restart and into the next session.
#include "net/net_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/time/clock.h"
#include "tests/net/recording_net_events.h"

namespace {

PeerLimits Loopback() {
  PeerLimits limits;
  limits.bindAddress = "127.0.0.1";
  return limits;
}

TEST(NetSessionTest, PlayersAndMessagesReachTheEventsWithTheirRecords) {
  SteadyClock clock;
  RecordingNetEvents hostEvents, joinerEvents;
  NetSession host(clock, hostEvents, {}, Loopback());
  NetSession joiner(clock, joinerEvents, {}, Loopback());
  host.Host("Vantor", "Ann#FF0000", 0);
  ASSERT_EQ(host.localId.load(), 1u);
  joiner.Connect("127.0.0.1", "Bob#00FF00", host.BoundPort());
  ASSERT_TRUE(joinerEvents.WaitFor([&] { return joinerEvents.created.size() == 2; }));
  ASSERT_TRUE(hostEvents.WaitFor([&] { return hostEvents.created.size() == 2; }));
  EXPECT_EQ(hostEvents.created, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(joinerEvents.created, (std::vector<std::uint32_t>{2, 1}));  // the local player first

  // Unguaranteed: sent until it arrives.
  const std::string chat("\x01\x00hello\x00", 8);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool arrived = false;
  while (!arrived && std::chrono::steady_clock::now() < until) {
    joiner.SendToAll(chat.data(), static_cast<std::uint32_t>(chat.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(hostEvents.mutex);
    arrived = !hostEvents.received.empty();
  }
  ASSERT_TRUE(arrived);
  {
    std::lock_guard<std::mutex> lock(hostEvents.mutex);
    EXPECT_EQ(hostEvents.received.front().from, 2u);
    EXPECT_EQ(hostEvents.received.front().name, "Bob#00FF00");
    EXPECT_EQ(hostEvents.received.front().bytes, chat);
  }

  joiner.Restart();
  ASSERT_TRUE(hostEvents.WaitFor([&] { return !hostEvents.destroyed.empty(); }));
  EXPECT_EQ(hostEvents.destroyed, (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(hostEvents.terminated, 0);

  // The next session of the same object reports to the same events.
  joiner.Connect("127.0.0.1", "Bob#00FF00", host.BoundPort());
  ASSERT_TRUE(joinerEvents.WaitFor([&] { return joinerEvents.created.size() == 4; }));
  EXPECT_EQ(joinerEvents.created, (std::vector<std::uint32_t>{2, 1, 3, 1}));
  EXPECT_EQ(joiner.localId.load(), 3u);
}

}  // namespace
