// `vantor` ended by SIGTERM or SIGINT ends as when its window is closed: exit code 0, the settings
// written to the user's settings file, and its private copy of that file gone from the temporary
// folder; the folder of a run that ended before its clean-up goes at the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gui/shell_command.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_path.h"

namespace {

namespace fs = std::filesystem;

struct QuitCase {
  const char* name;
  int signal;
  friend std::ostream& operator<<(std::ostream& out, const QuitCase& c) { return out << c.name; }
};

class QuitSignalGui : public ::testing::TestWithParam<QuitCase> {
 protected:
  void SetUp() override {
    folder_ = ScratchPath(std::string("quit_") + GetParam().name);
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "tmp");
    fs::create_directories(folder_ / "runtime");
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_P(QuitSignalGui, TheProgramEndsAsWhenItsWindowIsClosed) {
  if (std::getenv("DISPLAY") == nullptr || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  const std::string vantor = (fs::path(VANTOR_BIN_DIR) / "vantor").string();
  // Without the leak scan at its exit: Mesa leaves two small blocks behind when its driver is unloaded
  // with the display, where the report can no longer name (or suppress) them. The program's own code
  // is scanned in the tests that run it in their own process.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  ChildProcess program({vantor}, folder_ / "out.txt", folder_ / "config",
                       {"TMPDIR=" + (folder_ / "tmp").string(), "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"});
  const std::string window = Shell("timeout 90 xdotool search --sync --onlyvisible --pid " +
                                   std::to_string(program.Pid()) + " --name '^Vantor 1'");
  ASSERT_FALSE(window.empty()) << "no window\n" << program.Output();

  kill(program.Pid(), GetParam().signal);
  ASSERT_TRUE(program.Wait(90.0)) << "still running";
  const int status = program.Status();
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << program.Output();

  std::ifstream file(folder_ / "config" / "Vantor3D" / "Voret.ini");
  std::stringstream settings;
  settings << file.rdbuf();
  EXPECT_NE(settings.str().find("CurrWorkDir="), std::string::npos) << settings.str();
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "tmp")) {
    ADD_FAILURE() << "left in the temporary folder: " << entry.path().filename();
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalGui,
                         ::testing::Values(QuitCase{"Term", SIGTERM}, QuitCase{"Interrupt", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that ends before its clean-up (killed, or a second SIGTERM while the first is served) leaves its
// private folder; the next start removes it.
using KilledRunGui = QuitSignalGui;

TEST_P(KilledRunGui, TheNextStartRemovesTheFolderItLeft) {
  if (std::getenv("DISPLAY") == nullptr || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  const std::string vantor = (fs::path(VANTOR_BIN_DIR) / "vantor").string();
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> env = {"TMPDIR=" + (folder_ / "tmp").string(),
                                        "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                                        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"};
  const auto folderOf = [&](pid_t pid) {
    const std::string prefix = "vantor-" + std::to_string(pid) + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "tmp")) {
      if (entry.path().filename().string().starts_with(prefix)) return entry.path();
    }
    return fs::path();
  };
  const auto waitForWindow = [&](ChildProcess& program) {
    return !Shell("timeout 90 xdotool search --sync --onlyvisible --pid " + std::to_string(program.Pid()) +
                  " --name '^Vantor 1'").empty();
  };

  ChildProcess first({vantor}, folder_ / "first.txt", folder_ / "config", env);
  ASSERT_TRUE(waitForWindow(first)) << first.Output();
  const fs::path left = folderOf(first.Pid());
  ASSERT_FALSE(left.empty()) << "the running program has no private folder";
  kill(first.Pid(), GetParam().signal);
  if (GetParam().signal == SIGTERM) kill(first.Pid(), SIGTERM);
  ASSERT_TRUE(first.Wait(90.0)) << "still running";

  ChildProcess second({vantor}, folder_ / "second.txt", folder_ / "config", env);
  ASSERT_TRUE(waitForWindow(second)) << second.Output();
  EXPECT_FALSE(fs::exists(left)) << left.filename();
  EXPECT_FALSE(folderOf(second.Pid()).empty()) << "the new run's own folder went too";
  kill(second.Pid(), SIGTERM);
  ASSERT_TRUE(second.Wait(90.0)) << "still running";
}

INSTANTIATE_TEST_SUITE_P(Endings, KilledRunGui,
                         ::testing::Values(QuitCase{"Killed", SIGKILL}, QuitCase{"TwoQuickTerms", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
