// `vantor` with scripts that would hold the frame: a model whose script parses for minutes inside one
// step of the interpreter (the frame gives the call up at its bound, and frames keep coming while the
// given-up parse runs on at the lowest priority), and a scenario that asks the frame's thread for a
// camera update with its sky drawn in an endless loop (its counts end each call). In both, Esc (pressed
// on the X server into the focused window, as a user presses it) ends the program without waiting for
// the script. The program runs from a folder of its own (a link to the binary beside a Resources
// folder whose start model and scenario are the test's); the scenario prints 5,000 bytes a frame, so
// the frames show as the output grows.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// What a "stat" file of /proc tells of a thread: its name, its processor time (user and system) in
// seconds, its nice value and its scheduling policy; a negative time when the file cannot be read. The
// name may hold spaces and parentheses: it ends at the line's last ')'.
struct ThreadStat {
  std::string name;
  double seconds = -1;
  long long nice = 0;
  long long policy = -1;
};

// The policy of the idle threads, as /proc writes it.
constexpr long long kIdlePolicy = 5;
constexpr long long kLowestNice = 19;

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
  ThreadStat read;
  // After the name: the state (field 3) ... the user time (14) and the system time (15), in ticks,
  // the nice value (19) and the policy (41).
  for (int index = 3; index <= 41 && fields >> field; ++index) {
    if (index != 14 && index != 15 && index != 19 && index != 41) continue;
    char* end = nullptr;
    const long long value = std::strtoll(field.c_str(), &end, 10);
    if (end == field.c_str() || *end != '\0') return {};
    if (index == 19) read.nice = value;
    else if (index == 41) read.policy = value;
    else ticks[index - 14] = value;
  }
  if (ticks[0] < 0 || ticks[1] < 0) return {};
  read.name = line.substr(nameStart + 1, nameEnd - nameStart - 1);
  read.seconds = static_cast<double>(ticks[0] + ticks[1]) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return read;
}

// The program's resident memory in bytes, 0 when it cannot be read.
std::uintmax_t ResidentBytes(pid_t pid) {
  std::ifstream status(fs::path("/proc") / std::to_string(pid) / "status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

// The threads the program made itself (the threads of the libraries beneath it carry names of their
// own) that run at the lowest priority, by thread id, with their processor time.
std::map<std::string, double> LowestPriorityThreads(pid_t pid, const std::string& programName) {
  std::map<std::string, double> times;
  std::error_code error;
  fs::directory_iterator task(fs::path("/proc") / std::to_string(pid) / "task", error);
  for (; !error && task != fs::directory_iterator(); task.increment(error)) {
    const ThreadStat stat = ReadThreadStat(task->path() / "stat");
    if (stat.name == programName && stat.seconds >= 0 && (stat.policy == kIdlePolicy || stat.nice == kLowestNice))
      times[task->path().filename().string()] = stat.seconds;
  }
  return times;
}

// Each thread of the program: its id, name, policy, nice value and processor time, a line each.
std::string Threads(pid_t pid) {
  std::ostringstream list;
  std::error_code error;
  fs::directory_iterator task(fs::path("/proc") / std::to_string(pid) / "task", error);
  for (; !error && task != fs::directory_iterator(); task.increment(error)) {
    const ThreadStat stat = ReadThreadStat(task->path() / "stat");
    list << task->path().filename().string() << " " << stat.name << " policy " << stat.policy << " nice " << stat.nice
         << " " << stat.seconds << " s\n";
  }
  return list.str();
}

// The program, started from a folder of its own with the test's start model and scenario, and its window.
class ScriptProgram {
 public:
  ScriptProgram(const char* folderName, const char* model, const char* scenario) : folder_(ScratchPath(folderName)) {
    Prepare(model, scenario);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Without the leak scan at exit (Mesa's blocks, as in the quit test); a given-up state is the
    // script thread's until the program ends.
    program_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{(folder_ / "vantor").string()}, Output(), folder_ / "config",
        std::vector<std::string>{"TMPDIR=" + (folder_ / "tmp").string(), "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                                 "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"});
    std::istringstream found(Shell("timeout 90 xdotool search --sync --onlyvisible --pid " + std::to_string(Pid()) +
                                   " --name '^Vantor 1'"));
    found >> window_;
  }
  ~ScriptProgram() {
    program_.reset();
    fs::remove_all(folder_);
  }

  ChildProcess& Process() { return *program_; }
  pid_t Pid() const { return program_->Pid(); }
  const std::string& Window() const { return window_; }
  fs::path Output() const { return folder_ / "out.txt"; }

  // Presses Esc into the window and waits up to 60 s for the program to end; the seconds it took,
  // negative when it did not end. `during` runs while it waits.
  template <typename During>
  double Escape(During during) {
    const auto escape = Clock::now();
    Shell("xdotool windowfocus --sync " + window_ + " key --window " + window_ + " Escape");
    bool ended = false;
    while (!ended && Clock::now() - escape < std::chrono::seconds(60)) {
      ended = program_->Wait(0.05);
      during();
    }
    return ended ? Seconds(Clock::now() - escape) : -1.0;
  }

 private:
  void Prepare(const char* model, const char* scenario) {
    fs::remove_all(folder_);
    for (const char* sub : {"Resources", "Data", "config", "tmp", "runtime"}) fs::create_directories(folder_ / sub);
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const fs::path bin(VANTOR_BIN_DIR);
    for (const fs::directory_entry& entry : fs::directory_iterator(bin / "Resources"))
      fs::create_symlink(entry.path(), folder_ / "Resources" / entry.path().filename());
    fs::remove(folder_ / "Resources" / "Basic.txt");
    fs::remove(folder_ / "Resources" / "System.vts");
    Write(folder_ / "Resources" / "Basic.txt", model);
    Write(folder_ / "Resources" / "System.vts", scenario);
    std::error_code linked;
    fs::create_hard_link(bin / "vantor", folder_ / "vantor", linked);
    if (linked) fs::copy_file(bin / "vantor", folder_ / "vantor");
  }

  fs::path folder_;
  std::unique_ptr<ChildProcess> program_;
  std::string window_;
};

bool CanRun() { return std::getenv("DISPLAY") != nullptr && !Shell("command -v xdotool").empty(); }

TEST(GivenUpScriptGui, FramesGoOnWhileAGivenUpParseRunsAndEscEndsTheProgram) {
  if (!CanRun()) GTEST_SKIP() << "needs a display and xdotool";
  ScriptProgram program("given_up_script", kModel, kScenario);
  ASSERT_FALSE(program.Window().empty()) << "no window";
  const pid_t pid = program.Pid();
  const fs::path output = program.Output();


  // The first frame gives the model's call up; every frame after it comes while the parse goes on. The
  // first frames also build the drawing's shaders, many seconds of processor time under the
  // sanitizers and minutes of waiting on a busy machine.
  ASSERT_TRUE(WaitUntil(std::chrono::minutes(5), [&] { return Size(output) >= 3 * kBytesPerFrame; }))
      << "fewer than 3 frames in 5 minutes";

  // Frames held until the parse ends would come one in its minutes (at the lowest priority, longer
  // still on a busy machine).
  constexpr int kFrames = 30;
  const std::uintmax_t before = Size(output);
  const auto start = Clock::now();
  ASSERT_TRUE(WaitUntil(std::chrono::minutes(2), [&] { return Size(output) >= before + kFrames * kBytesPerFrame; }))
      << "fewer than " << kFrames << " frames in 2 minutes while the given-up parse runs";
  const double frames = static_cast<double>(Size(output) - before) / kBytesPerFrame;
  const double wall = Seconds(Clock::now() - start);
  std::printf("while the given-up parse runs: %.1f frames a second\n", frames / wall);
  // The threads, for the record; a thread given up on runs at the lowest priority (checked where the
  // script threads are tested).
  std::printf("%s", Threads(pid).c_str());
  const std::map<std::string, double> lowest = LowestPriorityThreads(pid, "vantor");
  const std::string parse = lowest.empty() ? std::string() :
      std::max_element(lowest.begin(), lowest.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;

  // Esc ends the program without waiting for the parse, which has most of its work still to do: the
  // parse's thread takes little processor time between Esc and the end (under a second on a quiet
  // machine), where a wait for the parse would give it all the rest.
  const fs::path parseStat = fs::path("/proc") / std::to_string(pid) / "task" / parse / "stat";
  const double parseAtEscape = ReadThreadStat(parseStat).seconds;
  double parseAtEnd = parseAtEscape;
  const double toEnd = program.Escape([&] {
    const double seconds = ReadThreadStat(parseStat).seconds;
    if (seconds >= 0) parseAtEnd = seconds;
  });
  ASSERT_GE(toEnd, 0.0) << "still running 60 s after Esc";
  std::printf("Esc to the program's end: %.2f s, the parse took %.2f s of processor time meanwhile\n", toEnd,
              parseAtEnd - parseAtEscape);
  const int status = program.Process().Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_LT(parseAtEnd - parseAtEscape, 10.0) << "the program's end waited for the parse";
}

// Each turn of the loop hands a camera update with its sky draw to the frame's thread. The frame's
// thread counts that time toward the call and each update is charged to the call's budget, so every
// call ends by its counts within a frame or so and the next frame comes; the renderer's memory stays
// what a few frames need (it grew by a gigabyte when one frame drew the sky thousands of times).
constexpr char kCameraLoopScenario[] =
    "function OnFrame() print(('x'):rep(5000)) while true do _SETVIEWZOOM(45) _LINE3D(0, 0, 0, 1, 1, 1) end end\n";
constexpr char kQuietModel[] = "Val{}Key{}Body{Core(){}}\n";

TEST(GivenUpScriptGui, ALoopOfCameraUpdatesKeepsFramesComingAndMemoryBounded) {
  if (!CanRun()) GTEST_SKIP() << "needs a display and xdotool";
  ScriptProgram program("camera_loop_script", kQuietModel, kCameraLoopScenario);
  ASSERT_FALSE(program.Window().empty()) << "no window";
  const fs::path output = program.Output();
  ASSERT_TRUE(WaitUntil(std::chrono::minutes(5), [&] { return Size(output) >= 3 * kBytesPerFrame; }))
      << "fewer than 3 frames in 5 minutes";

  // Frames that each waited for an endless loop came one in 30 to 50 s (release, at a load of 35).
  constexpr int kFrames = 30;
  const std::uintmax_t memoryBefore = ResidentBytes(program.Pid());
  const std::uintmax_t before = Size(output);
  const auto start = Clock::now();
  auto lastGrowth = start;
  std::uintmax_t lastSize = before;
  Clock::duration longestGap{};
  ASSERT_TRUE(WaitUntil(std::chrono::minutes(2), [&] {
    const std::uintmax_t size = Size(output);
    const auto now = Clock::now();
    if (size != lastSize) {
      longestGap = std::max(longestGap, now - lastGrowth);
      lastGrowth = now;
      lastSize = size;
    }
    return size >= before + kFrames * kBytesPerFrame;
  })) << "fewer than " << kFrames << " frames in 2 minutes while the scenario loops on camera updates";
  const std::uintmax_t memoryAfter = ResidentBytes(program.Pid());
  std::printf("camera loop: %.1f frames a second, longest gap %.2f s, memory %.0f MB -> %.0f MB\n",
              kFrames / Seconds(Clock::now() - start), Seconds(longestGap), static_cast<double>(memoryBefore) / 1e6,
              static_cast<double>(memoryAfter) / 1e6);
  // Generous for a busy machine under the sanitizers (2 s of processor time a call there): a frame
  // that waits for the loop waits for tens of seconds.
  EXPECT_LT(Seconds(longestGap), 15.0) << "a frame waited for the scenario's loop";
  // The sanitizer's quarantine of freed blocks holds up to 256 MB more.
  EXPECT_LT(memoryAfter, memoryBefore + (std::uintmax_t{512} << 20)) << "memory grew while the loop ran";

  const double toEnd = program.Escape([] {});
  ASSERT_GE(toEnd, 0.0) << "still running 60 s after Esc";
  std::printf("Esc to the program's end: %.2f s\n", toEnd);
  const int status = program.Process().Status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
