// A program started by a test in a process of its own, its standard output in a file and, optionally,
// its own settings folder and further environment entries ("NAME=value"). Stop (and the destructor)
// ends it: SIGTERM, on which our programs end as on a clean exit, then SIGKILL when it has not gone
// within 60 seconds.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
 public:
  // `args[0]` is the program's path.
  ChildProcess(std::vector<std::string> args, std::filesystem::path output,
               const std::filesystem::path& configHome = {}, std::vector<std::string> environment = {})
      : output_(std::move(output)) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!configHome.empty()) setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
      for (std::string& entry : environment) putenv(entry.data());
      if (std::freopen(output_.c_str(), "w", stdout) == nullptr) _exit(127);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!Wait(60.0)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
    pid_ = -1;
  }
  // Waits for the program to end by itself; false when it still runs after `seconds`.
  bool Wait(double seconds) {
    if (pid_ <= 0) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (waitpid(pid_, &status_, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return true;
  }
  pid_t Pid() const { return pid_; }
  // How it ended, as waitpid reports it (once Stop or Wait has seen it end).
  int Status() const { return status_; }
  const std::filesystem::path& OutputPath() const { return output_; }
  std::string Output() const {
    std::ifstream in(output_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  int status_ = 0;
};
