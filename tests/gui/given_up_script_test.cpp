// `vantor` with a model whose script parses for a minute inside one step of the interpreter: the
// frame gives the call up at its bound, frames keep coming while the given-up parse runs on, and a
// close request ends the program without waiting for it. The request is SIGTERM, which the program
// takes as its window's close, the path Esc takes too (Esc sent from outside does not reach the view
// on a display without a window manager). The program runs from a folder of its own (a link to the
// binary beside a Resources folder whose start model and scenario are the test's); the scenario
// prints 5,000 bytes a frame, so the frames show as the output grows.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/gui/shell_command.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_path.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uintmax_t kBytesPerFrame = 5001;  // the scenario's print and its line feed

constexpr char kModel[] =
    "Val{}Key{}Body{Core(){}}Lua{\n"
    "function OnFrame() loadstring('local a return ' .. ('a or '):rep(150000) .. 'a') end\n"
    "}\n";
constexpr char kScenario[] = "function OnFrame() print(('x'):rep(5000)) end\n";

void Write(const fs::path& path, const char* text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::uintmax_t Size(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Polls every 20 ms until done holds or 60 seconds have passed; returns its last answer.
template <typename Done>
bool WaitUntil(Done done) {
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(GivenUpScriptGui, FramesGoOnWhileAGivenUpParseRunsAndClosingEndsTheProgram) {
  if (std::getenv("DISPLAY") == nullptr || Shell("command -v xdotool").empty()) GTEST_SKIP() << "needs a display and xdotool";
  const fs::path folder = ScratchPath("given_up_script");
  fs::remove_all(folder);
  for (const char* sub : {"Resources", "Data", "config", "tmp", "runtime"}) fs::create_directories(folder / sub);
  fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  const fs::path bin(VANTOR_BIN_DIR);
  for (const fs::directory_entry& entry : fs::directory_iterator(bin / "Resources"))
    fs::create_symlink(entry.path(), folder / "Resources" / entry.path().filename());
  fs::remove(folder / "Resources" / "Basic.txt");
  fs::remove(folder / "Resources" / "System.vts");
  Write(folder / "Resources" / "Basic.txt", kModel);
  Write(folder / "Resources" / "System.vts", kScenario);
  std::error_code linked;
  fs::create_hard_link(bin / "vantor", folder / "vantor", linked);
  if (linked) fs::copy_file(bin / "vantor", folder / "vantor");

  const fs::path output = folder / "out.txt";
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // Without the leak scan at exit (Mesa's blocks, as in the quit test); the given-up state is the
  // script thread's until the program ends.
  ChildProcess program({(folder / "vantor").string()}, output, folder / "config",
                       {"TMPDIR=" + (folder / "tmp").string(), "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"});
  const std::string window = Shell("timeout 90 xdotool search --sync --onlyvisible --pid " +
                                   std::to_string(program.Pid()) + " --name '^Vantor 1'");
  ASSERT_FALSE(window.empty()) << "no window";

  // The first frame gives the model's call up; then frames come while the parse goes on (it takes
  // half a minute or more of processor time on its own, and held every frame for that long before).
  // Ten more frames within the deadline show it; the rate is reported (a busy machine lowers it).
  ASSERT_TRUE(WaitUntil([&] { return Size(output) >= 3 * kBytesPerFrame; })) << "fewer than 3 frames in 60 s";
  const std::uintmax_t before = Size(output);
  const auto start = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return Size(output) >= before + 10 * kBytesPerFrame; }))
      << "fewer than 10 frames in 60 s while the given-up parse runs";
  const double rate = static_cast<double>(Size(output) - before) / kBytesPerFrame / Seconds(Clock::now() - start);
  std::printf("frames a second while the given-up parse runs: %.1f\n", rate);

  const auto close = Clock::now();
  kill(program.Pid(), SIGTERM);
  ASSERT_TRUE(program.Wait(60.0)) << "still running 60 s after the close request";
  const double closing = Seconds(Clock::now() - close);
  std::printf("close request to the program's end: %.2f s\n", closing);
  // A second is the aim; the bound here leaves room for a loaded machine and the sanitizers' exit.
  EXPECT_LT(closing, 10.0);
  fs::remove_all(folder);
}

}  // namespace
