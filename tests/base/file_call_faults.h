// Counts the file writer's syncs, mode changes and renames, and makes its renames fail: this test
// program's own fsync, fchmod and rename stand in front of the C library's, recording (and failing) while a FileCallFaults
// is alive and passing straight through otherwise.
#pragma once

#include <string>
#include <vector>

struct FileCall {
  enum Kind { kSync, kChmod, kRename } kind;
  std::string path;  // what was synced or changed (the descriptor's file or folder), or the rename's source
  std::string to;    // the rename's target
  unsigned mode = 0;     // the permission bits of `path` when the call came
  unsigned newMode = 0;  // those a mode change asked for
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
