#include "platform/settings/settings_store.h"

#include <sys/stat.h>

#include <string>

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

}  // namespace
