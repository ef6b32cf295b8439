// `vantor` started where no OpenGL context can be made: it shows the start-up error and exits with 1,
// never by a signal. Offscreen nobody can answer a box, so the message goes to the error stream; on a
// display whose windows have no OpenGL the box is shown and answered with Return, as a user would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/shell_command.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(90);

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program in a child process with extra environment entries and its error stream in a file.
class Program {
 public:
  Program(const fs::path& folder, const std::vector<std::string>& extraEnvironment) : errors_(folder / "stderr.txt") {
    std::vector<std::string> entries = extraEnvironment;
    entries.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    entries.push_back("XDG_RUNTIME_DIR=" + folder.string());
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);  // the first entry of a name wins
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (fs::path(VANTOR_BIN_DIR) / "vantor").string();
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  // Waits until the program ends; false when it is still running at the deadline.
  bool Wait(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        finished_ = true;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  int Status() const { return status_; }
  std::string Errors() const { return ReadFile(errors_); }

 private:
  fs::path errors_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool finished_ = false;
};

class StartupFailureGui : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vantor_startup_failure_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config");
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static void ExpectCleanFailure(const Program& program) {
    const int status = program.Status();
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status) << "\n" << program.Errors();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << program.Errors();
  }

  fs::path folder_;
};

TEST_F(StartupFailureGui, OffscreenTheErrorGoesToTheErrorStreamAndTheProgramExits) {
  Program program(folder_, {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_GT(program.Pid(), 0);
  ASSERT_TRUE(program.Wait(Clock::now() + kDeadline)) << "still running\n" << program.Errors();
  ExpectCleanFailure(program);
  const std::string errors = program.Errors();
  EXPECT_NE(errors.find("Could not initialize OpenGL."), std::string::npos) << errors;
  EXPECT_NE(errors.find("This application will now exit."), std::string::npos) << errors;
}

TEST_F(StartupFailureGui, OnADisplayWithoutOpenGlTheBoxIsShownAndOkEndsTheProgram) {
  if (std::getenv("DISPLAY") == nullptr || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  // Qt's X11 platform without any OpenGL integration: what a display without GLX gives the program.
  Program program(folder_, {"QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=none"});
  ASSERT_GT(program.Pid(), 0);
  const Clock::time_point deadline = Clock::now() + kDeadline;
  // The box has the program's caption; the main window is never made.
  std::string box;
  bool ended = false;
  while (box.empty() && !ended && Clock::now() < deadline) {
    std::istringstream ids(Shell("xdotool search --all --onlyvisible --pid " + std::to_string(program.Pid()) +
                                 " --name '^Vantor 1.5.B19f$' 2>/dev/null"));
    ids >> box;
    if (box.empty()) ended = program.Wait(Clock::now() + std::chrono::milliseconds(100));
  }
  if (ended) {
    ExpectCleanFailure(program);
    FAIL() << "the program ended without showing its box\n" << program.Errors();
  }
  ASSERT_FALSE(box.empty()) << "no box\n" << program.Errors();
  // Return presses the box's OK button; repeated while the box is still there.
  while (!ended && Clock::now() < deadline) {
    Shell("xdotool windowfocus --sync " + box + " key --window " + box + " Return 2>/dev/null");
    ended = program.Wait(std::min(deadline, Clock::now() + std::chrono::seconds(2)));
  }
  ASSERT_TRUE(ended) << "still running\n" << program.Errors();
  ExpectCleanFailure(program);
}

}  // namespace
