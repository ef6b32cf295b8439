// The display every test of this program runs on: a virtual X server of its own (Xvfb picks a free
// display number) with openbox managing its windows, as on a user's desktop: windows get frames, a
// place and the keyboard from the window manager. Started before the first test, before anything
// opens the display, and ended after the last.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui_wm/wm_test_app.h"

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(60);

// Starts a program with its output thrown away; `keepFd` stays open in it.
pid_t Start(std::vector<std::string> args, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) {
      if (fd != keepFd) close(fd);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void End(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// The display number Xvfb writes once it accepts connections; empty when it never does.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

pid_t windowManager = -1;

class WindowManagerDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    if (RunShell("command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null") != 0) {
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  fds[1]);
    close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    openbox_ = Start({"openbox", "--sm-disable"});
    windowManager = openbox_;
    // The manager runs once it has made its own windows.
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (RunShell("xdotool search --classname '^openbox_' >/dev/null 2>&1") != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  void TearDown() override {
    windowManager = -1;
    if (openbox_ > 0) kill(openbox_, SIGCONT);
    End(openbox_);
    End(xvfb_);
  }

 private:
  pid_t xvfb_ = -1;
  pid_t openbox_ = -1;
};

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new WindowManagerDisplay);

}  // namespace

pid_t WindowManagerPid() { return windowManager; }
