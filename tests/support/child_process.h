// A program started by a test in a process of its own, its standard output in a file and, optionally,
// its own settings folder. Stop (and the destructor) ends it: SIGTERM, then SIGKILL when it has not
// gone within two seconds.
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
               const std::filesystem::path& configHome = {})
      : output_(std::move(output)) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!configHome.empty()) setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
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
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t Pid() const { return pid_; }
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
};
