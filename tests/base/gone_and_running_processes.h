// Two child processes for the tests of what processes that are gone leave behind: one that has ended
// and been reaped, so that its id names no process, and one that runs until the fixture goes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class GoneAndRunningProcesses {
 public:
  GoneAndRunningProcesses() {
    gone_ = fork();
    if (gone_ == 0) std::_Exit(0);
    if (gone_ > 0 && waitpid(gone_, nullptr, 0) != gone_) gone_ = -1;
    running_ = fork();
    if (running_ == 0) {
      pause();
      std::_Exit(0);
    }
  }
  ~GoneAndRunningProcesses() {
    if (running_ <= 0) return;
    kill(running_, SIGKILL);
    waitpid(running_, nullptr, 0);
  }
  GoneAndRunningProcesses(const GoneAndRunningProcesses&) = delete;
  GoneAndRunningProcesses& operator=(const GoneAndRunningProcesses&) = delete;

  // Both processes were made (and the gone one reaped).
  bool Made() const { return gone_ > 0 && running_ > 0; }
  std::string Gone() const { return std::to_string(gone_); }
  std::string Running() const { return std::to_string(running_); }

 private:
  pid_t gone_ = -1;
  pid_t running_ = -1;
};
