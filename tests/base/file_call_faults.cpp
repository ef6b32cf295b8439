/*
 * Defines fsync, fchmod and rename in the test program itself, so calls to those names resolve
 * here first; each one looks up the C library's function with dlsym(RTLD_NEXT) and forwards to it.
 * One process-wide Recorder, guarded by its mutex, holds three things: whether recording is on, an
 * errno to inject into renames, and the list of calls. A FileCallFaults turns recording on and
 * empties the list when it is made, and turns it off when it is destroyed. FailRenames sets the
 * injected error.
 */
#include "tests/base/file_call_faults.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

struct Recorder {
  std::mutex mutex;
  bool active = false;
  int renameError = 0;
  std::vector<FileCall> calls;
};

// A function-local static, so the recorder exists before the first intercepted call, whenever that
// comes.
Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::string DescriptorPath(int fd) {
  // The descriptor's file is read from its /proc/self/fd link. readlink does not add a terminator,
  // so its length n is used, and a failure gives an empty path.
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

unsigned DescriptorMode(int fd) {
  struct stat info {};
  // Keeps only the permission bits, with setuid, setgid and sticky; 0 if fstat fails.
  return fstat(fd, &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

extern "C" int fsync(int fd) {
  // The library's function is looked up once, on the first call.
  static const auto real = Next<int (*)(int)>("fsync");
  Recorder& r = TheRecorder();
  {
    std::lock_guard lock(r.mutex);
    if (r.active) r.calls.push_back({FileCall::kSync, DescriptorPath(fd), {}, DescriptorMode(fd)});
  }
  return real(fd);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static const auto real = Next<int (*)(int, mode_t)>("fchmod");
  Recorder& r = TheRecorder();
  {
    std::lock_guard lock(r.mutex);
    if (r.active) r.calls.push_back({FileCall::kChmod, DescriptorPath(fd), {}, DescriptorMode(fd), mode & 07777u});
  }
  return real(fd, mode);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  Recorder& r = TheRecorder();
  {
    std::lock_guard lock(r.mutex);
    if (r.active) {
      struct stat info {};
      // lstat reads the source's mode just before the rename. With an injected error, errno is set
      // and -1 is returned without the real rename being called.
      r.calls.push_back({FileCall::kRename, from, to, lstat(from, &info) == 0 ? info.st_mode & 07777u : 0u});
      if (r.renameError != 0) {
        errno = r.renameError;
        return -1;
      }
    }
  }
  return real(from, to);
}

FileCallFaults::FileCallFaults() {
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  r.active = true;
  r.renameError = 0;
  r.calls.clear();
}

FileCallFaults::~FileCallFaults() {
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  r.active = false;
  r.renameError = 0;
  r.calls.clear();
}

void FileCallFaults::FailRenames(int error) {
  Recorder& r = TheRecorder();
  std::lock_guard lock(r.mutex);
  r.renameError = error;
}

// The reference sees calls recorded later and is emptied when the FileCallFaults is destroyed, so
// copy it to keep it.
const std::vector<FileCall>& FileCallFaults::Calls() const { return TheRecorder().calls; }
