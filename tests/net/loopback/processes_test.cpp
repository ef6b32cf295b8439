// Two and three separate processes (the headless peer tool) in one session on 127.0.0.1: the same
// players in the same order everywhere, vehicle states in the right slots, chat and ping lines, and host
// migration when the host quits. The test ends each process (SIGTERM) once it has seen what it waits
// for, so a loaded machine only makes the test slower; each also ends by itself after kRunSeconds.
// The session sends chat and pings unguaranteed: the processes send them again until the test stops them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kDeadline = 60.0;  // seconds to wait for a line or for a process to end
const std::string kRunSeconds = "120";

class ToolProcess {
 public:
  ToolProcess(const std::string& label, std::vector<std::string> args)
      : output_(std::string(::testing::TempDir()) + "net_peer_" + label + "_" + std::to_string(getpid()) + ".txt") {
    args.insert(args.begin(), VANTOR_NET_PEER_TOOL);
    pid_ = fork();
    if (pid_ == 0) {
      std::FILE* out = std::freopen(output_.c_str(), "w", stdout);
      if (out == nullptr) _exit(127);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ToolProcess() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(output_.c_str());
  }

  std::string Output() const {
    std::ifstream in(output_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits up to `seconds` for a line matching `pattern`; returns its first group (or the whole line).
  std::string WaitForLine(const std::string& pattern, double seconds = kDeadline) const {
    const std::regex re(pattern);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      std::istringstream lines(Output());
      std::string line;
      std::smatch m;
      while (std::getline(lines, line))
        if (std::regex_match(line, m, re)) return m.size() > 1 ? m[1].str() : line;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return {};
  }
  // Waits for the process to end by itself (bounded); true when it exited with 0.
  bool Finish(double seconds = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        finished_ = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Asks the process to end as at the end of its time (the stats line, exit 0) and waits for it.
  bool Stop() {
    if (pid_ > 0 && !finished_) kill(pid_, SIGTERM);
    return Finish();
  }
  bool Has(const std::string& pattern) const { return !WaitForLine(pattern, 0.0).empty(); }
  // Waits up to `seconds` until at least `count` lines match `pattern`; returns how many did.
  int WaitForLines(const std::string& pattern, int count, double seconds = kDeadline) const {
    const std::regex re(pattern);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int seen = 0;
    do {
      std::istringstream lines(Output());
      std::string line;
      seen = 0;
      while (std::getline(lines, line)) seen += std::regex_match(line, re) ? 1 : 0;
      if (seen >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return seen;
  }

 private:
  std::string output_;
  pid_t pid_ = -1;
  bool finished_ = false;
};

const std::string kChatTime = R"(\d\d/\d\d \d\d:\d\d:\d\d )";

TEST(NetProcessesTest, ThreeProcessesShareOneSession) {
  ToolProcess host("host", {"--host", "0", "--name", "Host#00FF00", "--seconds", kRunSeconds});
  const std::string port = host.WaitForLine(R"(port (\d+))");
  ASSERT_FALSE(port.empty()) << host.Output();
  ToolProcess a("a", {"--join", port, "--name", "Alice#FF0000", "--seconds", kRunSeconds, "--chat", "hello",
                      "--resend", "0.5", "--wait-players", "3"});
  ASSERT_FALSE(a.WaitForLine("players 1 2").empty()) << a.Output();
  ToolProcess b("b", {"--join", port, "--name", "Bob", "--seconds", kRunSeconds, "--ping", "--resend", "0.5"});

  // The same players in the same order in every process.
  for (const ToolProcess* p : {&host, &a, &b}) EXPECT_FALSE(p->WaitForLine("players 1 2 3").empty()) << p->Output();
  // Vehicle states arrive from each other player into its own slot.
  EXPECT_FALSE(host.WaitForLine(R"(state 2 \d+ .*)").empty());
  EXPECT_FALSE(host.WaitForLine(R"(state 3 \d+ .*)").empty());
  EXPECT_FALSE(b.WaitForLine(R"(state 2 \d+ .*)").empty()) << b.Output();
  EXPECT_FALSE(a.WaitForLine(R"(state 3 \d+ .*)").empty()) << a.Output();
  // Chat lines arrive formatted, the name without its colour.
  EXPECT_FALSE(host.WaitForLine("chat " + kChatTime + "Alice>hello").empty()) << host.Output();
  EXPECT_FALSE(b.WaitForLine("chat " + kChatTime + "Alice>hello").empty()) << b.Output();
  // A ping shows four numbers at the host, under the client's name.
  EXPECT_FALSE(host.WaitForLine("chat " + kChatTime + R"(Bob>-?\d+ -?\d+ -?\d+ -?\d+)").empty()) << host.Output();
  EXPECT_FALSE(a.Has("Bob>-?\\d+ -?\\d+"));

  for (ToolProcess* p : {&host, &a, &b}) EXPECT_TRUE(p->Stop());
  EXPECT_TRUE(host.Has(R"(stats sent=\d+ received=[1-9]\d* .*)")) << host.Output();
}

TEST(NetProcessesTest, WhenTheHostQuitsTheOldestPlayerHosts) {
  ToolProcess host("host2", {"--host", "0", "--name", "Host", "--seconds", kRunSeconds});
  const std::string port = host.WaitForLine(R"(port (\d+))");
  ASSERT_FALSE(port.empty());
  ToolProcess a("a2", {"--join", port, "--name", "A", "--seconds", kRunSeconds});
  ASSERT_FALSE(a.WaitForLine("players 1 2").empty()) << a.Output();
  ToolProcess b("b2", {"--join", port, "--name", "B", "--seconds", kRunSeconds});
  ASSERT_FALSE(b.WaitForLine("players 1 2 3").empty()) << b.Output();
  EXPECT_TRUE(host.Stop());
  for (const ToolProcess* p : {&a, &b}) {
    EXPECT_FALSE(p->WaitForLine("host 2").empty()) << p->Output();
    EXPECT_FALSE(p->WaitForLine("players 2 3").empty()) << p->Output();
  }
  // States keep flowing between the two that stayed.
  EXPECT_FALSE(b.WaitForLine(R"(state 2 (1[0-9]|[2-9]\d) .*)").empty()) << b.Output();
  for (ToolProcess* p : {&a, &b}) EXPECT_TRUE(p->Stop());
}

// The chat ring shows the newest 100 lines; the tool prints every line that arrives, however many.
TEST(NetProcessesTest, EveryChatLinePrintsPastTheRingsHundred) {
  ToolProcess host("host3", {"--host", "0", "--name", "Host", "--seconds", kRunSeconds});
  const std::string port = host.WaitForLine(R"(port (\d+))");
  ASSERT_FALSE(port.empty());
  ToolProcess a("a3", {"--join", port, "--name", "A", "--seconds", kRunSeconds, "--chat", "again", "--resend", "0.01"});
  EXPECT_GE(host.WaitForLines("chat " + kChatTime + "A>again", 150), 150) << host.Output();
  for (ToolProcess* p : {&host, &a}) EXPECT_TRUE(p->Stop());
}

}  // namespace
