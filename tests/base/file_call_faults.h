// Counts the file writer's syncs and renames, and makes its renames fail: this test program's own
// fsync and rename stand in front of the C library's, recording (and failing) while a FileCallFaults
// is alive and passing straight through otherwise.
#pragma once

#include <string>
#include <vector>

struct FileCall {
  enum Kind { kSync, kRename } kind;
  std::string path;  // what was synced (the descriptor's file or folder), or the rename's source
  std::string to;    // the rename's target
};

class FileCallFaults {
 public:
  FileCallFaults();
  ~FileCallFaults();
  FileCallFaults(const FileCallFaults&) = delete;
  FileCallFaults& operator=(const FileCallFaults&) = delete;

  // From now on every rename fails with `error` (errno) and renames nothing.
  void FailRenames(int error);
  const std::vector<FileCall>& Calls() const;
};
