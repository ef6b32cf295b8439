// `vantor` with a model whose script parses for minutes inside one step of the interpreter: the
// frame gives the call up at its bound, frames keep coming while the given-up parse runs on, and Esc
// (pressed on the X server into the focused window, as a user presses it) ends the program without
// waiting for the parse. The program runs from a folder of its own (a link to the binary beside a
// Resources folder whose start model and scenario are the test's); the scenario prints 5,000 bytes a
// frame, so the frames show as the output grows.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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
    "function OnFrame() loadstring('local a return ' .. ('a or '):rep(300000) .. 'a') end\n"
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

// Polls every 20 ms until done holds or the deadline has passed; returns its last answer.
template <typename Done>
bool WaitUntil(Clock::duration deadline, Done done) {
  const auto until = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a "stat" file of /proc tells of a thread: its name and its processor time (user and system)
// in seconds; a negative time when the file cannot be read. The name may hold spaces and parentheses:
// it ends at the line's last ')'.
struct ThreadStat {
  std::string name;
  double seconds = -1;
};

ThreadStat ReadThreadStat(const fs::path& stat) {
  std::ifstream file(stat);
  std::string line;
  if (!std::getline(file, line) || line.size() > 4096) return {};
  const std::size_t nameStart = line.find('(');
  const std::size_t nameEnd = line.rfind(')');
  if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart) return {};
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  long long ticks[2] = {-1, -1};
  // After the name: the state (field 3) ... the user time (14) and the system time (15), in ticks.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index < 14) continue;
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    if (end == field.c_str() || *end != '\0' || value < 0) return {};
    ticks[index - 14] = value;
  }
  if (ticks[0] < 0 || ticks[1] < 0) return {};
  return {line.substr(nameStart + 1, nameEnd - nameStart - 1),
          static_cast<double>(ticks[0] + ticks[1]) / static_cast<double>(sysconf(_SC_CLK_TCK))};
}

// The processor time of each thread the program made itself but its main thread (the threads of the
// libraries beneath it carry names of their own), by thread id.
std::map<std::string, double> ScriptThreadTimes(pid_t pid, const std::string& programName) {
  std::map<std::string, double> times;
  std::error_code error;
  fs::directory_iterator task(fs::path("/proc") / std::to_string(pid) / "task", error);
  for (; !error && task != fs::directory_iterator(); task.increment(error)) {
    const std::string id = task->path().filename().string();
    const ThreadStat stat = ReadThreadStat(task->path() / "stat");
    if (id != std::to_string(pid) && stat.name == programName && stat.seconds >= 0) times[id] = stat.seconds;
  }
  return times;
}

// The thread that gained the most processor time between two readings, and its gain.
std::pair<std::string, double> BusiestThread(const std::map<std::string, double>& before,
                                             const std::map<std::string, double>& after) {
  std::pair<std::string, double> busiest{"", 0.0};
  for (const auto& [id, seconds] : after) {
    const auto earlier = before.find(id);
    if (earlier != before.end() && seconds - earlier->second > busiest.second) busiest = {id, seconds - earlier->second};
  }
  return busiest;
}

TEST(GivenUpScriptGui, FramesGoOnWhileAGivenUpParseRunsAndEscEndsTheProgram) {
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
  const pid_t pid = program.Pid();
  std::istringstream found(Shell("timeout 90 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                                 " --name '^Vantor 1'"));
  std::string window;
  ASSERT_TRUE(found >> window) << "no window";

  // The first frame gives the model's call up; every frame after it comes while the parse goes on. The
  // first frames also build the drawing's shaders, many seconds of processor time under the
  // sanitizers and minutes of waiting on a busy machine.
  ASSERT_TRUE(WaitUntil(std::chrono::minutes(5), [&] { return Size(output) >= 3 * kBytesPerFrame; }))
      << "fewer than 3 frames in 5 minutes";

  // Frames counted against the given-up parse's own processor time: a busy machine slows the frames
  // and the parse alike, so the figure holds under load where frames a second of the clock do not (on
  // a machine that gives the parse a processor of its own the two are one; under the sanitizers the
  // clock's figure fell to one a second at a load of 40, this one stayed above 5). Frames held until
  // the parse ends would come one in its minutes.
  constexpr int kFrames = 30;
  const std::uintmax_t before = Size(output);
  const auto start = Clock::now();
  const std::map<std::string, double> threadsBefore = ScriptThreadTimes(pid, "vantor");
  ASSERT_TRUE(WaitUntil(std::chrono::minutes(2), [&] { return Size(output) >= before + kFrames * kBytesPerFrame; }))
      << "fewer than " << kFrames << " frames in 2 minutes while the given-up parse runs";
  const double frames = static_cast<double>(Size(output) - before) / kBytesPerFrame;
  const double wall = Seconds(Clock::now() - start);
  const auto [parse, parseSeconds] = BusiestThread(threadsBefore, ScriptThreadTimes(pid, "vantor"));
  std::printf("while the given-up parse runs: %.1f frames a second, %.1f frames a second of the parse's processor time "
              "(%.2f s in %.2f s)\n",
              frames / wall, frames / parseSeconds, parseSeconds, wall);
  // The parse was at work all along: a thread beside the frames' took processor time through the span.
  ASSERT_GT(parseSeconds, 0.1) << "no thread at work beside the frames";
  EXPECT_GT(frames / parseSeconds, 1.0) << "frames held while the given-up parse runs";

  // Esc ends the program without waiting for the parse, which has most of its work still to do: the
  // parse's thread takes little processor time between Esc and the end (under a second on a quiet
  // machine), where a wait for the parse would give it all the rest.
  const fs::path parseStat = fs::path("/proc") / std::to_string(pid) / "task" / parse / "stat";
  const double parseAtEscape = ReadThreadStat(parseStat).seconds;
  const auto escape = Clock::now();
  Shell("xdotool windowfocus --sync " + window + " key --window " + window + " Escape");
  double parseAtEnd = parseAtEscape;
  bool ended = false;
  while (!ended && Clock::now() - escape < std::chrono::seconds(60)) {
    ended = program.Wait(0.05);
    const double seconds = ReadThreadStat(parseStat).seconds;
    if (seconds >= 0) parseAtEnd = seconds;
  }
  ASSERT_TRUE(ended) << "still running 60 s after Esc";
  std::printf("Esc to the program's end: %.2f s, the parse took %.2f s of processor time meanwhile\n",
              Seconds(Clock::now() - escape), parseAtEnd - parseAtEscape);
  EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0) << "status " << program.Status();
  EXPECT_LT(parseAtEnd - parseAtEscape, 10.0) << "the program's end waited for the parse";
  fs::remove_all(folder);
}

}  // namespace
