#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/bounded_file.h"
#include "base/file_replace.h"
#include "base/process_signals.h"
#include "tests/base/file_call_faults.h"
#include "tests/base/gone_and_running_processes.h"
#include "tests/base/scratch_folder.h"

namespace {

// A name that is not a regular file: a link to a file elsewhere, a dangling link, a FIFO, a folder.
// Writing to it is refused and leaves it and whatever it points to as they were.
TEST(ReplaceFile, RefusesWhatIsNotARegularFile) {
  ScratchFolder folder;
  const auto elsewhere = folder / "elsewhere.txt";
  ScratchFolder::Write(elsewhere, "precious");
  const auto link = folder / "link.txt";
  std::filesystem::create_symlink(elsewhere, link);
  const auto dangling = folder / "dangling.txt";
  std::filesystem::create_symlink(folder / "created.txt", dangling);
  const auto fifo = folder / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto sub = folder / "folder.txt";
  std::filesystem::create_directory(sub);
  const std::size_t entries = folder.EntryCount();

  for (const auto& name : {link, dangling, fifo, sub}) {
    SCOPED_TRACE(name.filename().string());
    EXPECT_EQ(ReturnsPromptly(fifo, [&] { return ReplaceFile(name, "model text"); }), FileWrite::kNotRegular);
  }
  EXPECT_EQ(ScratchFolder::Read(elsewhere), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(std::filesystem::exists(folder / "created.txt"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(sub));
  EXPECT_EQ(folder.EntryCount(), entries);  // no new file left behind
}

TEST(ReplaceFile, WritesNewFilesAndReplacesOldOnesKeepingTheirMode) {
  ScratchFolder folder;
  const auto fresh = folder / "fresh.txt";
  EXPECT_EQ(ReplaceFile(fresh, "first"), FileWrite::kOk);
  EXPECT_EQ(ScratchFolder::Read(fresh), "first");

  const auto old = folder / "old.txt";
  ScratchFolder::Write(old, std::string(100000, 'x'));
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  EXPECT_EQ(ReplaceFile(old, "short"), FileWrite::kOk);
  EXPECT_EQ(ScratchFolder::Read(old), "short");
  struct stat info {};
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReplaceFile(folder / "empty.txt", ""), FileWrite::kOk);
  EXPECT_EQ(folder.EntryCount(), 3u);

  EXPECT_EQ(ReplaceFile(folder / "no-such-folder" / "x.txt", "x"), FileWrite::kCannotWrite);
  EXPECT_EQ(ReplaceFile(std::string(300, 'n'), "x"), FileWrite::kCannotWrite);  // name too long
  // A long name that fits still gets a new file whose name fits.
  EXPECT_EQ(ReplaceFile(folder / std::string(250, 'l'), "x"), FileWrite::kOk);
}

// A write that fails half way (here: the file size limit stops it, as a full disk would) leaves the old
// file as it was and no new file beside it. With the programs' own signal set-up the limit does not end
// the process (SIGXFSZ): the write sees EFBIG and reports the failure.
TEST(ReplaceFile, AFailedWriteLeavesTheOldFileWhole) {
  ScratchFolder folder;
  const auto file = folder / "model.txt";
  ScratchFolder::Write(file, "the old model");
  const std::size_t entries = folder.EntryCount();

  EXPECT_EXIT(
      {
        SetUpProcessSignals();
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        std::_Exit(static_cast<int>(ReplaceFile(file, std::string(65536, 'n'))));
      },
      ::testing::ExitedWithCode(static_cast<int>(FileWrite::kCannotWrite)), "");
  EXPECT_EQ(ScratchFolder::Read(file), "the old model");
  EXPECT_EQ(folder.EntryCount(), entries);
}

// The new file reaches the disk before it takes the name (else a crash could leave the name empty),
// and the folder's entry after.
TEST(ReplaceFile, SyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
  ScratchFolder folder;
  const auto file = folder / "model.txt";
  ScratchFolder::Write(file, "the old model");
  FileCallFaults faults;
  ASSERT_EQ(ReplaceFile(file, "the new model"), FileWrite::kOk);
  EXPECT_EQ(ScratchFolder::Read(file), "the new model");

  const std::vector<FileCall>& calls = faults.Calls();
  const auto rename = std::find_if(calls.begin(), calls.end(), [](const FileCall& c) { return c.kind == FileCall::kRename; });
  ASSERT_NE(rename, calls.end());
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const FileCall& c) { return c.kind == FileCall::kRename; }), 1);
  EXPECT_EQ(std::filesystem::path(rename->to), file);
  const std::string source = std::filesystem::weakly_canonical(rename->path).string();
  const std::string parent = std::filesystem::canonical(folder.Path()).string();
  const auto synced = [](const std::string& path) { return [path](const FileCall& c) { return c.kind == FileCall::kSync && c.path == path; }; };
  EXPECT_TRUE(std::any_of(calls.begin(), rename, synced(source))) << "the new file " << source << " is not synced before the rename";
  EXPECT_TRUE(std::any_of(rename, calls.end(), synced(parent))) << "the folder is not synced after the rename";
}

// The new file is the owner's alone (0600) from its creation until, written in full, it gets the mode
// the name will have: the old file's, or for a new name 0666 less the umask. Only then does it take the
// name, so no other user reads a save before it is done.
TEST(ReplaceFile, TheNewFileIsTheOwnersAloneUntilItHasTheModeOfTheName) {
  ScratchFolder folder;
  const struct {
    const char* name;
    int oldMode;  // -1: no file of the name yet
    mode_t umask;
    unsigned expected;
  } cases[] = {
      {"private.txt", 0600, 022, 0600},
      {"shared.txt", 0644, 077, 0644},
      {"group.txt", 0640, 022, 0640},
      {"new.txt", -1, 022, 0644},
      {"new-private.txt", -1, 077, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder / c.name;
    if (c.oldMode >= 0) {
      ScratchFolder::Write(file, "the old model");
      ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    const mode_t umaskBefore = umask(c.umask);
    FileWrite result = FileWrite::kCannotWrite;
    std::vector<FileCall> calls;
    {
      FileCallFaults faults;
      result = ReplaceFile(file, "the new model");
      calls = faults.Calls();
    }
    umask(umaskBefore);
    ASSERT_EQ(result, FileWrite::kOk);
    const auto change = std::find_if(calls.begin(), calls.end(), [](const FileCall& call) { return call.kind == FileCall::kChmod; });
    const auto rename = std::find_if(calls.begin(), calls.end(), [](const FileCall& call) { return call.kind == FileCall::kRename; });
    ASSERT_NE(change, calls.end());
    ASSERT_NE(rename, calls.end());
    EXPECT_LT(change, rename);
    EXPECT_EQ(change->mode, 0600u) << "the new file was made with other permissions";
    EXPECT_EQ(change->newMode, c.expected);
    EXPECT_EQ(rename->mode, c.expected);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(ScratchFolder::Read(file), "the new model");
  }
}

// A rename that fails (a full disk: ENOSPC) fails the write, keeps the old file and removes the new one.
TEST(ReplaceFile, AFailedRenameFailsTheWrite) {
  ScratchFolder folder;
  const auto file = folder / "model.txt";
  ScratchFolder::Write(file, "the old model");
  const std::size_t entries = folder.EntryCount();
  FileCallFaults faults;
  faults.FailRenames(ENOSPC);
  EXPECT_EQ(ReplaceFile(file, "the new model"), FileWrite::kCannotWrite);
  EXPECT_EQ(faults.Calls().back().kind, FileCall::kRename);
  EXPECT_EQ(ScratchFolder::Read(file), "the old model");
  EXPECT_EQ(folder.EntryCount(), entries);
}

// In a folder that takes no new file, a regular file the user may write is written in place (the same
// file, its mode kept). A file with a second name elsewhere and a link are left as they are. The writes
// run as a user who may not write the folder (nobody, when the tests run as root).
TEST(ReplaceFile, WritesInPlaceInAFolderThatTakesNoNewFile) {
  ScratchFolder folder;
  const auto locked = folder / "locked";
  std::filesystem::create_directory(locked);
  const auto file = locked / "x.txt";
  ScratchFolder::Write(file, std::string(1000, 'o'));
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  const auto shared = locked / "shared.txt";
  ScratchFolder::Write(shared, "shared");
  std::filesystem::create_hard_link(shared, folder / "second-name.txt");
  const auto elsewhere = folder / "elsewhere.txt";
  ScratchFolder::Write(elsewhere, "precious");
  const auto link = locked / "link.txt";
  std::filesystem::create_symlink(elsewhere, link);
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  if (root) {
    for (const auto& path : {locked, file, shared}) ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  const struct {
    std::filesystem::path path;
    FileWrite expected;
  } cases[] = {{file, FileWrite::kOk}, {shared, FileWrite::kCannotWrite}, {link, FileWrite::kNotRegular}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    EXPECT_EXIT(
        {
          if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(100);
          std::_Exit(static_cast<int>(ReplaceFile(c.path, "new text")));
        },
        ::testing::ExitedWithCode(static_cast<int>(c.expected)), "");
  }
  ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
  EXPECT_EQ(ScratchFolder::Read(file), "new text");
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ScratchFolder::Read(shared), "shared");
  EXPECT_EQ(ScratchFolder::Read(elsewhere), "precious");
  EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(locked), {})), 3u);
}

// A folder `locked` the writer may not add to, holding x.txt with `old` in it; the writer runs as
// nobody when the tests run as root (who could add to any folder).
struct LockedFile {
  static constexpr uid_t kNobody = 65534;

  explicit LockedFile(const std::filesystem::path& folder, const std::string& old)
      : locked(folder / "locked"), file(locked / "x.txt") {
    std::filesystem::create_directory(locked);
    ScratchFolder::Write(file, old);
    if (geteuid() == 0) {
      for (const auto& path : {locked, file}) EXPECT_EQ(lchown(path.c_str(), kNobody, kNobody), 0);
    }
    EXPECT_EQ(chmod(locked.c_str(), 0555), 0);
  }
  // In a child process: become the writer.
  static bool BecomeWriter() { return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0); }

  std::filesystem::path locked;
  std::filesystem::path file;
};

// Written in place, a file that would pass the file size limit keeps its old content whole: the space
// is taken before the old content is cut. (SIGXFSZ ends nothing: the programs ignore it.)
TEST(ReplaceFile, AWriteInPlaceThatFailsLeavesTheOldFileWhole) {
  ScratchFolder folder;
  const std::string old(3000, 'o');
  LockedFile locked(folder.Path(), old);
  EXPECT_EXIT(
      {
        SetUpProcessSignals();
        if (!LockedFile::BecomeWriter()) std::_Exit(100);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 8192;
        setrlimit(RLIMIT_FSIZE, &small);
        std::_Exit(static_cast<int>(ReplaceFile(locked.file, std::string(65536, 'n'))));
      },
      ::testing::ExitedWithCode(static_cast<int>(FileWrite::kCannotWrite)), "");
  EXPECT_EQ(ScratchFolder::Read(locked.file), old);
  EXPECT_EQ(std::filesystem::file_size(locked.file), old.size());
}

// The same on a full file system: a small one of its own (a tmpfs in a mount namespace of a child
// process, where the system lets the tests make one), filled up before the write.
TEST(ReplaceFile, AWriteInPlaceOnAFullDiskLeavesTheOldFileWhole) {
  ScratchFolder folder;
  const auto mountPoint = folder / "small";
  std::filesystem::create_directory(mountPoint);
  const std::string old(3000, 'o');
  enum Outcome { kWhole = 0, kNoMount = 77, kNotRefused = 1, kChanged = 2, kNotFull = 3, kNotWriter = 4 };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("vantor-test", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
      std::_Exit(kNoMount);
    }
    LockedFile locked(mountPoint, old);
    {
      std::ofstream filler(mountPoint / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
      }
    }
    if (std::ofstream(mountPoint / "one-more", std::ios::binary).write("x", 1).flush()) std::_Exit(kNotFull);
    if (!LockedFile::BecomeWriter()) std::_Exit(kNotWriter);
    if (ReplaceFile(locked.file, std::string(20000, 'n')) != FileWrite::kCannotWrite) std::_Exit(kNotRefused);
    std::_Exit(ScratchFolder::Read(locked.file) == old ? kWhole : kChanged);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (WEXITSTATUS(status) == kNoMount) GTEST_SKIP() << "this system does not let the tests mount a small file system";
  EXPECT_EQ(WEXITSTATUS(status), kWhole) << "1: not refused, 2: old content changed, 3: not full, 4: cannot become the writer";
}

// New files that a killed write of a name left behind are removed by the next write of that name, when
// their process is gone; those of a live process, of other names, of other users, and what is not a
// regular file stay.
TEST(ReplaceFile, RemovesTheNewFilesOfKilledWritesOfTheName) {
  ScratchFolder folder;
  const GoneAndRunningProcesses processes;
  ASSERT_TRUE(processes.Made());
  const std::string dead = processes.Gone();
  const auto stale = folder / (".x.txt." + dead + ".3.4711.tmp");
  const std::string kept[] = {
      ".x.txt." + processes.Running() + ".0.1.tmp",        // a process that still runs
      ".y.txt." + dead + ".0.1.tmp",                       // another name
      ".x.txt." + dead + ".0.tmp",                         // not a name the writer makes
      ".x.txt." + dead + ".0.1.tmp.old",
      ".x.txt.1." + dead + ".0.1.tmp",
  };
  ScratchFolder::Write(stale, "half a model");
  for (const std::string& name : kept) ScratchFolder::Write(folder / name, "kept");
  const auto staleLink = folder / (".x.txt." + dead + ".5.6.tmp");
  std::filesystem::create_symlink(folder / "kept", staleLink);
  // Another user's new file is theirs to clean up (only root can make one here).
  const auto othersStale = folder / (".x.txt." + dead + ".7.8.tmp");
  const bool root = geteuid() == 0;
  if (root) {
    ScratchFolder::Write(othersStale, "another user's model");
    ASSERT_EQ(lchown(othersStale.c_str(), 65534, 65534), 0);
  }

  const FileWrite result = ReplaceFile(folder / "x.txt", "model");
  ASSERT_EQ(result, FileWrite::kOk);
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_TRUE(std::filesystem::is_symlink(staleLink));
  EXPECT_EQ(std::filesystem::exists(othersStale), root);
  EXPECT_EQ(folder.EntryCount(), 1 + std::size(kept) + 1 + (root ? 1 : 0));
}

// A FIFO, a folder and a device are refused at once, without waiting for a writer or reading for ever.
TEST(ReadFileBounded, RefusesWhatIsNotARegularFileAtOnce) {
  ScratchFolder folder;
  const auto fifo = folder / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto linkToFifo = folder / "link.txt";
  std::filesystem::create_symlink(fifo, linkToFifo);
  for (const std::filesystem::path& name : {fifo, linkToFifo, folder.Path(), std::filesystem::path("/dev/zero")}) {
    SCOPED_TRACE(name.string());
    std::string bytes;
    EXPECT_EQ(ReturnsPromptly(fifo, [&] { return ReadFileBounded(name, 1 << 20, bytes); }), FileRead::kCannotOpen);
    EXPECT_EQ(ReturnsPromptly(fifo, [&] { return OpenRegularFile(name); }), -1);
  }
}

TEST(ReadFileBounded, ReadsRegularFilesAndLinksToThemWithinTheBound) {
  ScratchFolder folder;
  const auto file = folder / "model.txt";
  ScratchFolder::Write(file, "12345678");
  const auto link = folder / "link.txt";
  std::filesystem::create_symlink(file, link);  // a link the user chose to open is followed
  std::string bytes;
  EXPECT_EQ(ReadFileBounded(link, 8, bytes), FileRead::kOk);
  EXPECT_EQ(bytes, "12345678");
  EXPECT_EQ(ReadFileBounded(file, 7, bytes), FileRead::kTooLarge);
  EXPECT_EQ(bytes.size(), 8u);  // read no further than just past the bound
  std::vector<std::uint8_t> raw;
  EXPECT_EQ(ReadFileBounded(file, 100, raw), FileRead::kOk);
  EXPECT_EQ(raw.size(), 8u);
  EXPECT_EQ(ReadFileBounded(folder / "missing.txt", 100, bytes), FileRead::kCannotOpen);
}

}  // namespace
