// `vantor` ended by SIGTERM or SIGINT ends as when its window is closed: exit code 0, the settings
// written to the user's settings file, and its private copy of that file gone from the temporary
// folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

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

}  // namespace
