#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "base/bounded_file.h"
#include "base/file_replace.h"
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
// file as it was and no new file beside it.
TEST(ReplaceFile, AFailedWriteLeavesTheOldFileWhole) {
  ScratchFolder folder;
  const auto file = folder / "model.txt";
  ScratchFolder::Write(file, "the old model");
  const std::size_t entries = folder.EntryCount();

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const FileWrite result = ReplaceFile(file, std::string(65536, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldSignal);

  EXPECT_EQ(result, FileWrite::kCannotWrite);
  EXPECT_EQ(ScratchFolder::Read(file), "the old model");
  EXPECT_EQ(folder.EntryCount(), entries);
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
