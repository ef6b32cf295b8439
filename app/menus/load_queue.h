// Model files waiting for the next frame: those sent through the load channel, and those dropped while
// a modal box was open. The queue is bounded, so that a sender cannot make the program load without
// end or hold memory without end; a request repeating the one last queued is the same load and is not
// queued again, so a burst of requests for one model loads it once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LoadQueue {
  static constexpr std::size_t kMaxWaiting = 32;

  std::vector<std::string> paths;  // in the order they came
  std::size_t refused = 0;         // requests not queued because the queue was full, since the last Take

  bool empty() const { return paths.empty(); }
  // Queues `path` unless it repeats the last waiting one; a full queue refuses and counts it.
  void Add(const std::string& path);
  // The waiting files, leaving the queue empty (the count of refused requests stays for the note).
  std::vector<std::string> Take();
};

// The note for the program's log when requests were refused; empty when none were.
std::string LoadQueueNote(std::size_t refused);
