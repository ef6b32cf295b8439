#include "platform/settings/settings_store.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/process_signals.h"
#include "platform/settings/app_settings.h"
#include "tests/base/scratch_folder.h"

namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
};

// A link at the file's name is read through but never written through (the user is told once, on
// stderr); a FIFO or a folder there is neither read (the store does not wait for a writer) nor written.
TEST_F(SettingsStoreTest, ANameThatIsNotARegularFileIsNeverWritten) {
  const auto target = folder / "target.ini";
  ScratchFolder::Write(target, "[General]\nWidth=800\n");
  const auto link = folder / "link.ini";
  std::filesystem::create_symlink(target, link);
  {
    SettingsStore store(link.string());
    uint32_t width = 0;
    ReadRegInt(store, "Width", width, 640);
    EXPECT_EQ(width, 800u);
    EXPECT_FALSE(store.CanWrite());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WriteRegInt(store, "Width", 1024), kSettingsWriteFailed);
    EXPECT_EQ(WriteRegString(store, "Name", "x"), kSettingsWriteFailed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "settings file " + link.string() + " is a link: the settings are not written back to it\n");
  }
  EXPECT_EQ(ScratchFolder::Read(target), "[General]\nWidth=800\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  const auto fifo = folder / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto sub = folder / "folder.ini";
  std::filesystem::create_directory(sub);
  for (const auto& name : {fifo, sub}) {
    SCOPED_TRACE(name.string());
    ReturnsPromptly(fifo, [&] {
      SettingsStore store(name.string());
      EXPECT_FALSE(store.CanRead());
      EXPECT_FALSE(store.CanWrite());
      store.WriteText("Width", "1024");
      EXPECT_FALSE(store.Sync());
      return 0;
    });
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(sub));
}

// Values that another program (here another store) wrote since the file was read are kept; the file
// is replaced whole and no other file is left beside it.
TEST_F(SettingsStoreTest, TwoWritersKeepEachOthersValues) {
  const std::string path = (folder / "Voret.ini").string();
  {
    SettingsStore first(path);
    SettingsStore second(path);
    EXPECT_EQ(WriteRegInt(first, "Width", 800), 0);
    EXPECT_TRUE(first.Sync());
    EXPECT_EQ(WriteRegInt(second, "Height", 600), 0);
    EXPECT_TRUE(second.Sync());
  }
  SettingsStore store(path);
  uint32_t width = 0, height = 0;
  ReadRegInt(store, "Width", width, 0);
  ReadRegInt(store, "Height", height, 0);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  EXPECT_EQ(folder.EntryCount(), 1u);
}

// Whenever the settings cannot be saved the user is told, once: a link at the name, a file that is
// read-only, a read-only folder without the file, a file size limit that stops the write. Each case
// saves as a user who may not write there (nobody, when the tests run as root) in a child process,
// which exits with the number of lines it printed; the file stays as it was.
TEST_F(SettingsStoreTest, SettingsThatCannotBeSavedAreToldOnce) {
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  const std::string old = "[General]\nWidth=800\n";
  const auto target = folder / "target.ini";
  ScratchFolder::Write(target, old);
  const auto link = folder / "link.ini";
  std::filesystem::create_symlink(target, link);
  const auto readOnly = folder / "read-only.ini";
  ScratchFolder::Write(readOnly, old);
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const auto lockedFolder = folder / "locked";
  std::filesystem::create_directory(lockedFolder);
  ASSERT_EQ(chmod(lockedFolder.c_str(), 0555), 0);
  const auto limited = folder / "limited";
  std::filesystem::create_directory(limited);
  ScratchFolder::Write(limited / "Voret.ini", old);
  if (root) {
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    for (const auto& path : {limited, limited / "Voret.ini"}) ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }

  const struct {
    const char* name;
    std::filesystem::path path;
    bool sizeLimit;
    const char* told;
  } cases[] = {
      {"link", link, false, "is a link"},
      {"read-only file", readOnly, false, "cannot be written"},
      {"read-only folder without the file", lockedFolder / "Voret.ini", false, "cannot be written"},
      {"file size limit", limited / "Voret.ini", true, "cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = "settings file " + c.path.string() + " " + c.told;
    EXPECT_EXIT(
        {
          if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(100);
          SetUpProcessSignals();
          SettingsStore store(c.path.string());
          if (c.sizeLimit) {
            rlimit small{};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &small);
          }
          // stderr into a pipe (a file would meet the size limit too).
          int pipeEnds[2];
          if (pipe(pipeEnds) != 0 || dup2(pipeEnds[1], STDERR_FILENO) < 0) std::_Exit(101);
          AppSettings settings;
          settings.playerName = "player";
          SaveSettings(store, settings);
          SaveSettings(store, settings);
          store.Sync();
          std::fflush(stderr);
          close(pipeEnds[1]);
          close(STDERR_FILENO);
          std::string told;
          char buffer[4096];
          for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
          int lines = 0;
          for (std::size_t at = 0; (at = told.find(message, at)) != std::string::npos; at += message.size()) ++lines;
          std::_Exit(lines);
        },
        ::testing::ExitedWithCode(1), "");
  }
  EXPECT_EQ(ScratchFolder::Read(target), old);
  EXPECT_EQ(ScratchFolder::Read(readOnly), old);
  EXPECT_EQ(ScratchFolder::Read(limited / "Voret.ini"), old);
  EXPECT_TRUE(std::filesystem::is_empty(lockedFolder));
}

}  // namespace
