// Network play in the running simulator: the Network command shows the dialog, the user hosts through
// it, a player (the headless peer tool, a process of its own) joins on 127.0.0.1 and drives its car;
// each side has the other's car where the other has it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/program/sim_application.h"
#include "model/model_chips.h"
#include "net/remote_vehicle_pose.h"
#include "physics/chip.h"
#include "platform/ui/network_dialog_window.h"
#include "resources/menu_commands.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/qt_idle_pump.h"

namespace {

// Frame-driven waits end when what they wait for holds or after this long: a loaded machine is slower.
constexpr auto kDeadline = std::chrono::seconds(60);

bool Before(std::chrono::steady_clock::time_point until) { return std::chrono::steady_clock::now() < until; }

// The peer tool with its output in a file of this process's own; ended if it outlives the test.
class PeerTool {
 public:
  explicit PeerTool(std::vector<std::string> args) : child_(WithTool(std::move(args)), OutputFile()) {}
  ~PeerTool() {
    child_.Stop();
    std::filesystem::remove(child_.OutputPath());
  }
  std::string Output() const { return child_.Output(); }

 private:
  static std::vector<std::string> WithTool(std::vector<std::string> args) {
    args.insert(args.begin(), VANTOR_NET_PEER_TOOL);
    return args;
  }
  static std::filesystem::path OutputFile() {
    return std::filesystem::temp_directory_path() / ("vantor_peer_" + std::to_string(getpid()) + ".txt");
  }
  ChildProcess child_;
};

template <typename W>
W* Find(QWidget& parent, const QString& text) {
  for (W* w : parent.findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

// The simulator's services with its network session bound to 127.0.0.1.
SimServices OnLoopback(TestSimServices& sim) {
  SimServices services = sim.Services();
  services.networkBindAddress = "127.0.0.1";
  return services;
}

TEST(NetworkPlayGui, HostThroughTheDialogAndSeeAJoinedPlayersCar) {
  TestApplication();
  QtIdlePump pump;
  TestSimServices sim;
  CSimApplication app(sim.Framework(pump), std::filesystem::path(VANTOR_BIN_DIR), OnLoopback(sim));
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_NE(app.Network(), nullptr);
  const auto frame = [&] {
    ASSERT_EQ(app.UpdateFrame(), kOk);
    ASSERT_EQ(app.DrawFrame(), kOk);
    QCoreApplication::processEvents();
  };

  // Network... : the dialog opens at the next frame.
  app.HandleMessage({WindowMessage::Command, kCmdNetwork});
  frame();
  auto* dialog = dynamic_cast<NetworkDialogWindow*>(app.Network()->Dialog().View());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->Text(NetDialogControl::kStatus, 255), "Push 'Start' to Hosting or Connecting");

  // Host on a port the system picks (0), as the user types it, then Start.
  QLineEdit* port = dialog->findChildren<QLineEdit*>()[3];
  port->setText("0");
  Find<QPushButton>(*dialog, "Start")->click();
  const std::uint16_t bound = app.Network()->Net().session.BoundPort();
  ASSERT_NE(bound, 0);
  EXPECT_EQ(dialog->Text(NetDialogControl::kStatus, 255), "Hosting. 1 players in this session.");
  // While hosting, the Host Name field shows the host's own address.
  EXPECT_EQ(dialog->Text(NetDialogControl::kHostName, 255), "127.0.0.1");

  // A player joins and holds its car at (30, 4, -20).
  PeerTool peer({"--join", std::to_string(bound), "--name", "Remote#FF0000", "--seconds", "300", "--at", "30", "4", "-20"});
  NetPlay& net = app.Network()->Net();
  const auto slotHasState = [&] {
    std::lock_guard<std::mutex> guard(net.session.lock);
    const RemotePlayer& slot = net.remotePlayers->latest[1];
    return slot.id == 2 && slot.size == 2 + 4 * 16;
  };
  for (const auto until = std::chrono::steady_clock::now() + kDeadline; !slotHasState() && Before(until);) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(slotHasState()) << peer.Output();
  // The status line follows within its one-second refresh.
  for (const auto until = std::chrono::steady_clock::now() + kDeadline;
       dialog->Text(NetDialogControl::kStatus, 255) != "Hosting. 2 players in this session." && Before(until);) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(dialog->Text(NetDialogControl::kStatus, 255), "Hosting. 2 players in this session.");
  {
    // The joined player's car stands where that player holds it.
    std::lock_guard<std::mutex> guard(net.session.lock);
    RemotePlayer& latest = net.remotePlayers->latest[1];
    auto pose = std::make_unique<RemotePose>();
    ComputeRemotePose(latest, net.remotePlayers->previous[1], 0xFFFFFFFFu, {}, *pose);
    ASSERT_EQ(pose->count, 3);
    EXPECT_NEAR(latest.anchor.x, 30.0f, 0.01f);
    EXPECT_NEAR(latest.anchor.y, 4.0f, 0.01f);
    EXPECT_NEAR(latest.anchor.z, -20.0f, 0.01f);
    EXPECT_EQ(std::string(latest.name), "Remote");
    EXPECT_EQ(latest.colour, 0xFF0000u);
  }

  // And the player has the simulator's car where it stands. The car settles on the land first, and
  // the player's reports follow it (on a loaded machine the frames come slower than the reports):
  // the frames run until the player's latest report shows the car where the simulator has it.
  const std::regex stateLine(R"(state 1 \d+ (\S+) (\S+) (\S+))");
  std::string latestReport;
  const auto reportShowsTheCar = [&] {
    std::istringstream lines(peer.Output());
    std::string line;
    while (std::getline(lines, line))
      if (std::regex_match(line, stateLine)) latestReport = line;
    std::smatch m;
    if (!std::regex_match(latestReport, m, stateLine)) return false;
    const Vector3 core = g_ModelTables.chips[0]->position;
    return std::fabs(std::stof(m[1].str()) - core.x) <= 0.05f && std::fabs(std::stof(m[2].str()) - core.y) <= 0.05f &&
           std::fabs(std::stof(m[3].str()) - core.z) <= 0.05f;
  };
  for (const auto until = std::chrono::steady_clock::now() + kDeadline; !reportShowsTheCar() && Before(until);) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reportShowsTheCar()) << "latest report: " << latestReport << "; the car: " << g_ModelTables.chips[0]->position.x
                                   << " " << g_ModelTables.chips[0]->position.y << " " << g_ModelTables.chips[0]->position.z;

  // The player list shows both players.
  auto* players = dialog->findChild<QListWidget*>();
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->count(), 2);

  // End: the session closes, its players leave the list; the dialog stays for the next time.
  Find<QPushButton>(*dialog, "End")->click();
  EXPECT_EQ(net.session.playerCount.load(), 0);
  EXPECT_EQ(dialog->Text(NetDialogControl::kStatus, 255), "Push 'Start' to Hosting or Connecting");
  frame();
  EXPECT_EQ(players->count(), 0);
  {
    std::lock_guard<std::mutex> guard(net.session.lock);
    for (const RemotePlayer& slot : net.remotePlayers->latest) EXPECT_EQ(slot.id, 0u);
  }
  app.CloseDevice();
}

}  // namespace

namespace {

TEST(NetworkPlayGui, TheJoinedPlayersCarIsDrawnBesideTheOwnWithItsMarker) {
  TestApplication();
  QtIdlePump pump;
  TestSimServices sim;
  CSimApplication app(sim.Framework(pump), std::filesystem::path(VANTOR_BIN_DIR), OnLoopback(sim));
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  const auto frame = [&] {
    ASSERT_EQ(app.UpdateFrame(), kOk);
    ASSERT_EQ(app.DrawFrame(), kOk);
    QCoreApplication::processEvents();
  };
  const auto picture = [&] {
    app.Device()->Present();
    return app.Device()->ReadPixels(0, 0, app.Device()->Width(), app.Device()->Height());
  };
  // Pixels of the marker colour, magenta: no land, sky or chip has it.
  const auto magenta = [](const std::vector<std::uint32_t>& pixels) {
    int n = 0;
    for (std::uint32_t p : pixels) {
      const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += r > 200 && g < 60 && b > 200 ? 1 : 0;
    }
    return n;
  };
  for (int i = 0; i < 150; ++i) frame();
  EXPECT_EQ(magenta(picture()), 0);

  app.HandleMessage({WindowMessage::Command, kCmdNetwork});
  frame();
  auto* dialog = dynamic_cast<NetworkDialogWindow*>(app.Network()->Dialog().View());
  ASSERT_NE(dialog, nullptr);
  dialog->findChildren<QLineEdit*>()[3]->setText("0");
  Find<QPushButton>(*dialog, "Start")->click();
  const std::uint16_t bound = app.Network()->Net().session.BoundPort();
  ASSERT_NE(bound, 0);

  // The other player's car stands 2 m beside the own one.
  const Vector3 core = g_ModelTables.chips[0]->position;
  PeerTool peer({"--join", std::to_string(bound), "--name", "Remote#FF00FF", "--seconds", "300", "--at",
                 std::to_string(core.x + 2.0f), std::to_string(core.y), std::to_string(core.z)});
  NetPlay& net = app.Network()->Net();
  const auto arrived = [&] {
    std::lock_guard<std::mutex> guard(net.session.lock);
    return net.remotePlayers->latest[1].size > 2;
  };
  for (const auto until = std::chrono::steady_clock::now() + kDeadline; !arrived() && Before(until);) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(arrived()) << peer.Output();
  for (int i = 0; i < 5; ++i) frame();
  // The other car is drawn, with its marker in the player's colour above it.
  EXPECT_GT(magenta(picture()), 20);
  {
    std::lock_guard<std::mutex> guard(net.session.lock);
    EXPECT_EQ(net.remotePlayers->latest[1].drawnCount, 3);
    EXPECT_NEAR(net.remotePlayers->latest[1].anchor.x, core.x + 2.0f, 0.05f);
  }
  app.CloseDevice();
}

}  // namespace
