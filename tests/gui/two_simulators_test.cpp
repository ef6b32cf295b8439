// Two simulator processes on the test's display, joined through their Network dialogs by the keys and
// clicks a user would make (sent with xdotool): one hosts, the other connects. A headless player that
// joins as soon as the first hosts sees the players in join order and both cars; each simulator draws
// the other's car with its (magenta) marker; the second simulator's car moves while its window gets
// the Up key, for the headless player and in the first simulator's picture. Every step waits for what
// it needs (a window, a bound port, a line, a picture) up to a deadline, so a loaded machine is only slower.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/network_dialog_window.h"
#include "platform/ui/qt_ui.h"
#include "tests/gui/shell_command.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_test_app.h"

namespace {

namespace fs = std::filesystem;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls `done` every 50 ms until it holds or `seconds` have passed; returns its last answer.
template <typename Done>
bool WaitUntil(Done done, double seconds = 60.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return done();
    Sleep(50);
  }
  return true;
}

// The visible windows of `pid` whose name matches `name`.
std::vector<std::string> Windows(pid_t pid, const std::string& name) {
  std::istringstream ids(Shell("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + name +
                               "' 2>/dev/null"));
  std::vector<std::string> found;
  for (std::string id; ids >> id;) found.push_back(id);
  return found;
}

// The first window of `pid` whose name matches `name`, waited for up to `seconds`; empty when none.
std::string WaitForWindow(pid_t pid, const std::string& name, double seconds = 60.0) {
  std::vector<std::string> found;
  WaitUntil([&] { return !(found = Windows(pid, name)).empty(); }, seconds);
  return found.empty() ? std::string() : found.front();
}

// Moves a window to (x, y) on the display: the two simulators open in the middle of the screen, and
// each picture is read from the display, where nothing may cover it.
void PlaceWindow(const std::string& window, int x, int y) {
  Shell("xdotool windowmove --sync " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

// Setting > Network ... by the keyboard: Alt+S opens the menu (a new window of the program), Up wraps
// to its last item. The keys go out once the menu shows (or after its wait: a window without the
// program's pid would not be seen); a try whose dialog does not show is closed and made again. Escape
// closes a menu left open, and only then: in the main window it is the Exit command, and on a busy
// machine Alt+S may not have reached the window (xdotool gives up when the window is not yet viewable).
std::string OpenNetworkDialog(pid_t pid, const std::string& window) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < until) {
    const std::size_t before = Windows(pid, "").size();
    Shell("xdotool windowfocus --sync " + window + " key --window " + window + " alt+s");
    WaitUntil([&] { return Windows(pid, "").size() > before; }, 10.0);
    Shell("xdotool key Up Return");
    const std::string dialog = WaitForWindow(pid, "^Network$", 20.0);
    if (!dialog.empty()) return dialog;
    if (Windows(pid, "").size() > before) Shell("xdotool key Escape");
  }
  return {};
}

// Clicks inside the dialog at a point given in dialog units, the way the window lays out its controls:
// the units and the menu bar's height are read from a dialog made here, with the same fonts as the
// simulators' own (356 by 242 units below the menu bar).
void ClickDialog(const std::string& dialog, int x, int y) {
  TestApplication();
  QtUi ui;
  NetworkDialogWindow layout(ui);
  const int top = layout.findChild<QMenuBar*>()->height();
  const double unitX = layout.width() / 356.0, unitY = (layout.height() - top) / 242.0;
  const int px = static_cast<int>(x * unitX), py = static_cast<int>(y * unitY) + top;
  // The dialog has the keyboard focus before the click (windowfocus --sync waits until it has), so the
  // keys typed after it go to the control clicked: the program takes the events in the order sent.
  Shell("xdotool windowfocus --sync " + dialog + " mousemove --window " + dialog + " " + std::to_string(px) + " " +
        std::to_string(py) + " click 1");
}

void TypeInto(const std::string& dialog, int x, int y, const std::string& text) {
  ClickDialog(dialog, x, y);
  Shell("xdotool key ctrl+a type --delay 10 '" + text + "'");
}

// True when a UDP socket of this machine is bound to `port` (from /proc/net/udp).
bool UdpPortBound(int port) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // the heading
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    if (fields >> slot >> local && local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) return true;
  }
  return false;
}

// A free UDP port on 127.0.0.1 for the session.
int FreePort() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  close(s);
  return ntohs(a.sin_port);
}

// The picture of another program's window as the display shows it.
QImage Grab(const std::string& window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->grabWindow(static_cast<WId>(std::stoul(window))).toImage() : QImage();
}

// The pixels of the marker colour (magenta: no land, sky or chip has it) and their centre.
struct Marker {
  int pixels = 0;
  double x = 0.0, y = 0.0;
};

Marker FindMarker(const QImage& image) {
  Marker m;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200) {
        ++m.pixels;
        m.x += x;
        m.y += y;
      }
    }
  if (m.pixels > 0) {
    m.x /= m.pixels;
    m.y /= m.pixels;
  }
  return m;
}

// The last position the probe reported for player `id`, or false.
bool LastPosition(const std::string& output, int id, float& x, float& z) {
  const std::regex line("state " + std::to_string(id) + R"( \d+ (\S+) (\S+) (\S+))");
  bool found = false;
  std::istringstream lines(output);
  std::string text;
  std::smatch m;
  while (std::getline(lines, text))
    if (std::regex_match(text, m, line)) {
      x = std::stof(m[1].str());
      z = std::stof(m[3].str());
      found = true;
    }
  return found;
}

TEST(TwoSimulatorsGui, JoinThroughTheirDialogsAndSeeEachOtherDrive) {
  if (std::getenv("DISPLAY") == nullptr || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  const fs::path folder = fs::temp_directory_path() / ("vantor_two_" + std::to_string(getpid()));
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  const std::string vantor = (fs::path(VANTOR_BIN_DIR) / "vantor").string();
  const std::string port = std::to_string(FreePort());

  ChildProcess a({vantor}, folder / "a.txt", folder / "a");
  const std::string windowA = WaitForWindow(a.Pid(), "^Vantor 1");
  ASSERT_FALSE(windowA.empty()) << a.Output();
  PlaceWindow(windowA, 0, 0);
  const std::string dialogA = OpenNetworkDialog(a.Pid(), windowA);
  ASSERT_FALSE(dialogA.empty());
  PlaceWindow(dialogA, 0, 560);
  TypeInto(dialogA, 115, 57, "A#FF00FF");  // User Name, magenta
  TypeInto(dialogA, 129, 90, port);  // Port#
  ClickDialog(dialogA, 315, 108);    // Start: host
  ASSERT_TRUE(WaitUntil([&] { return UdpPortBound(std::stoi(port)); })) << "the first simulator does not host";

  // A headless player joins second and watches: the second simulator joins third.
  ChildProcess probe({VANTOR_NET_PEER_TOOL, "--join", port, "--name", "Probe", "--seconds", "300"}, folder / "probe.txt");
  ASSERT_TRUE(WaitUntil([&] { return probe.Output().find("players 1 2") != std::string::npos; })) << probe.Output();

  ChildProcess b({vantor}, folder / "b.txt", folder / "b");
  const std::string windowB = WaitForWindow(b.Pid(), "^Vantor 1");
  ASSERT_FALSE(windowB.empty()) << b.Output();
  PlaceWindow(windowB, 640, 0);
  const std::string dialogB = OpenNetworkDialog(b.Pid(), windowB);
  ASSERT_FALSE(dialogB.empty());
  PlaceWindow(dialogB, 640, 560);
  ClickDialog(dialogB, 81, 21);      // Connect
  TypeInto(dialogB, 115, 57, "B#FF00FF");
  TypeInto(dialogB, 129, 74, "127.0.0.1");  // Host Name
  TypeInto(dialogB, 129, 90, port);
  ClickDialog(dialogB, 315, 108);    // Start: connect

  // The headless player sees both simulators, in join order, and their cars.
  std::string seen;
  const auto seesBoth = [&] {
    seen = probe.Output();
    return seen.find("players 1 2 3") != std::string::npos && seen.find("state 1 ") != std::string::npos &&
           seen.find("state 3 ") != std::string::npos;
  };
  ASSERT_TRUE(WaitUntil(seesBoth)) << seen;
  float x0 = 0, z0 = 0;
  ASSERT_TRUE(LastPosition(seen, 3, x0, z0));
  // Each simulator draws the other's car with its magenta marker above it.
  // (On a busy machine the first frames with the other's car come a while after its first state.)
  TestApplication();
  Marker before;
  EXPECT_TRUE(WaitUntil([&] { return (before = FindMarker(Grab(windowA))).pixels > 20; }))
      << "the first simulator does not draw the second's car";
  EXPECT_TRUE(WaitUntil([&] { return FindMarker(Grab(windowB)).pixels > 20; }))
      << "the second simulator does not draw the first's car";

  // The second simulator's user drives forward: its car moves for the others too.
  Shell("xdotool windowfocus --sync " + windowB + " keydown --window " + windowB + " Up");
  float x1 = x0, z1 = z0;
  EXPECT_TRUE(WaitUntil([&] { return LastPosition(probe.Output(), 3, x1, z1) && std::hypot(x1 - x0, z1 - z0) > 1.0f; }))
      << probe.Output();
  // And the first draws it where the second drove it: its marker has moved in the picture (or it has
  // left the first's view). The car keeps driving while this is looked for: a car that drives along
  // the first's line of sight moves its marker only a few pixels a metre, and on a busy machine the
  // second simulator may have driven little more than the metre above when the probe reported it.
  Marker after;
  EXPECT_TRUE(WaitUntil([&] {
    after = FindMarker(Grab(windowA));
    return after.pixels == 0 || std::hypot(after.x - before.x, after.y - before.y) > 5.0;
  })) << before.x << "," << before.y << " -> " << after.x << "," << after.y;
  Shell("xdotool keyup --window " + windowB + " Up");

  probe.Stop();
  b.Stop();
  a.Stop();
  fs::remove_all(folder);
}

}  // namespace
