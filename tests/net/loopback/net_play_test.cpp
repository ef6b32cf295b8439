// NetPlay over real sessions on 127.0.0.1 in this process: slots filled in join order, a vehicle state
// in the sender's slot, the boxes of failed joins, End and rejoin.
#include "net/net_play.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/net_messages.h"
#include "net/vehicle_state_send.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "platform/time/clock.h"
#include "tests/support/eventually.h"

namespace {

struct Player {
  Player() : net(clock, [this](const std::string& text) { boxes.push_back(text); }, Loopback()) {
    net.dialogExists = true;
  }
  static PeerLimits Loopback() {
    PeerLimits limits;
    limits.bindAddress = "127.0.0.1";
    limits.connectTimeoutMs = 2000;
    return limits;
  }
  std::uint32_t SlotId(int i) {
    std::lock_guard<std::mutex> guard(net.session.lock);
    return net.remotePlayers->latest[i].id;
  }
  std::uint32_t SlotSize(int i) {
    std::lock_guard<std::mutex> guard(net.session.lock);
    return net.remotePlayers->latest[i].size;
  }
  bool Joined() {
    net.session.ReportConnectResult();
    return net.session.localId.load() != 0 && !net.session.connectPending.load();
  }

  SteadyClock clock;
  std::vector<std::string> boxes;
  NetPlay net;
};

TEST(NetPlayTest, SlotsFollowJoinOrderAndStatesLandInTheSendersSlot) {
  Player host, client;
  host.net.session.Host("Vantor", "Host#00FF00", 0);
  ASSERT_EQ(host.net.session.inSession.load(), 1);
  client.net.session.Connect("127.0.0.1", "Client#FF0000", host.net.session.BoundPort());
  ASSERT_TRUE(Eventually([&] { return client.Joined(); }));
  ASSERT_TRUE(Eventually([&] { return host.SlotId(1) == 2 && client.SlotId(1) == 2; }));
  EXPECT_EQ(host.SlotId(0), 1u);
  EXPECT_EQ(host.net.PlayerLines(), (std::vector<std::string>{"00FF00 *HHost", "FF0000   Client"}));
  EXPECT_EQ(client.net.PlayerLines(), (std::vector<std::string>{"00FF00  HHost", "FF0000 * Client"}));
  EXPECT_EQ(client.net.session.GetSessionName(), "Vantor");
  EXPECT_EQ(client.net.session.GetConnectionInfo(), "127.0.0.1");
  EXPECT_EQ(host.net.session.GetConnectionInfo(), "127.0.0.1");

  // The client's vehicle reaches the host's slot 1 by the send rule.
  World world(1.0f / 30.0f, 10);
  world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0, 0, 0);
  std::uint32_t lastSend = 0;
  ASSERT_TRUE(Eventually([&] {
    const std::uint32_t now = client.clock.Milliseconds() + 1000 * (lastSend + 1);
    if (VehicleStateSendDue(lastSend, client.net.session.playerCount.load(), now)) client.net.SendVehicleState(world);
    return host.SlotSize(1) == 2 + 32;
  }));
  EXPECT_EQ(host.SlotSize(0), 0u);  // the host's own slot gets nothing

  // End on the client: the host's slot list shrinks; the client rejoins with a new id.
  client.net.session.Restart();
  EXPECT_EQ(client.net.session.playerCount.load(), 0);
  ASSERT_TRUE(Eventually([&] { return host.SlotId(1) == 0; }));
  client.net.session.Connect("127.0.0.1", "Client", host.net.session.BoundPort());
  ASSERT_TRUE(Eventually([&] { return client.Joined(); }));
  EXPECT_EQ(client.net.session.localId.load(), 3u);
  EXPECT_TRUE(client.boxes.empty());
}

TEST(NetPlayTest, FailedStartsShowTheSystemsBoxes) {
  Player host, taken, lonely;
  host.net.session.Host("Vantor", "Host", 0);
  // A second host on the same port cannot listen.
  taken.net.session.Host("Vantor", "Other", host.net.session.BoundPort());
  EXPECT_EQ(taken.boxes, (std::vector<std::string>{kNetCreateSessionFailed}));
  EXPECT_EQ(taken.net.session.inSession.load(), 0);
  lonely.net.session.Connect("127.0.0.1", "L", 70000);
  EXPECT_EQ(lonely.boxes, (std::vector<std::string>{kNetPortFailed}));

  // Nobody listens on the port of an ended session.
  const std::uint16_t port = host.net.session.BoundPort();
  host.net.session.Restart();
  lonely.boxes.clear();
  lonely.net.session.Connect("127.0.0.1", "L", port);
  ASSERT_TRUE(Eventually([&] {
    lonely.net.session.ReportConnectResult();
    return !lonely.boxes.empty();
  }));
  EXPECT_EQ(lonely.boxes, (std::vector<std::string>{kNetConnectFailed}));
}

}  // namespace
