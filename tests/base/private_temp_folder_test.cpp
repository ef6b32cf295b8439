// Private temporary folders: a later start removes those whose program is gone, and nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/private_temp_folder.h"
#include "tests/base/gone_and_running_processes.h"
#include "tests/base/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The template is folder/program-pid-XXXXXX, with this process's own id.
TEST(PrivateTempFolder, TheTemplateNamesTheProgramAndThisProcess) {
  EXPECT_EQ(PrivateFolderTemplate("/tmp/t", "vantor"), "/tmp/t/vantor-" + std::to_string(getpid()) + "-XXXXXX");
}

// Two folders match program-goneid-six letters or digits and must go. Each kept row breaks exactly
// one part of that rule, or names a process that is still running.
TEST(PrivateTempFolder, RemovesOnlyTheFoldersOfTheProgramWhoseProcessIsGone) {
  ScratchFolder folder;
  const GoneAndRunningProcesses processes;
  // Every name below depends on these process ids, so the test cannot go on without them.
  ASSERT_TRUE(processes.Made());
  const std::string dead = processes.Gone();
  // "zzzzzz" shows that any six letters match, not only ones a template could have produced.
  const std::string removed[] = {"vantor-" + dead + "-aB3dE9", "vantor-" + dead + "-zzzzzz"};
  const struct {
    const char* why;
    std::string name;
  } kept[] = {
      {"its process runs", "vantor-" + processes.Running() + "-aB3dE9"},
      {"this process's own", "vantor-" + std::to_string(getpid()) + "-aB3dE9"},
      {"another program's", "vte3d-" + dead + "-aB3dE9"},
      {"a longer program name", "vantor2-" + dead + "-aB3dE9"},
      {"no process id", "vantor-aB3dE9"},
      {"five random letters", "vantor-" + dead + "-aB3dE"},
      {"seven random letters", "vantor-" + dead + "-aB3dE9x"},
      {"not a letter", "vantor-" + dead + "-aB3.E9"},
      {"process id 0", "vantor-0-aB3dE9"},
  };
  // The removed folders hold a nested folder and a file, so removal has to be recursive.
  for (const std::string& name : removed) {
    fs::create_directories(folder / name / "inner");
    ScratchFolder::Write(folder / name / "settings.ini", "Width=640\n");
  }
  // Each kept folder holds a file, so the later check proves its contents survived and not just
  // its name.
  for (const auto& row : kept) {
    fs::create_directories(folder / row.name);
    ScratchFolder::Write(folder / row.name / "settings.ini", "kept");
  }
  // A file and a link with a folder's name are not folders of ours; the link's target stays whole.
  const std::string file = "vantor-" + dead + "-fILE00";
  ScratchFolder::Write(folder / file, "kept");
  const std::string link = "vantor-" + dead + "-LiNk00";
  // The link points at kept[0]'s folder; following it and deleting would empty that folder, which
  // the kept check would catch.
  fs::create_directory_symlink(folder / kept[0].name, folder / link);
  // Another user's folder (one that the tests, run as root, can make).
  const std::string others = "vantor-" + dead + "-0ther5";
  // Handing a folder to other ids needs root, so without root this case is skipped.
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    fs::create_directories(folder / others);
    ASSERT_EQ(chown((folder / others).c_str(), 65534, 65534), 0);
  }

  // The return value counts removed folders: only the two, not the file, the link or the other
  // user's folder.
  const int count = RemoveAbandonedPrivateFolders(folder.Path(), "vantor");
  EXPECT_EQ(count, 2);
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const auto& row : kept) {
    EXPECT_TRUE(fs::exists(folder / row.name / "settings.ini")) << row.why;
  }
  EXPECT_TRUE(fs::is_regular_file(folder / file));
  EXPECT_TRUE(fs::is_symlink(folder / link));
  if (asRoot) {
    EXPECT_TRUE(fs::exists(folder / others));
  }
}

TEST(PrivateTempFolder, AFolderThatCannotBeReadRemovesNothing) {
  ScratchFolder folder;
  // A folder that does not exist and an empty program name each remove nothing and return 0.
  EXPECT_EQ(RemoveAbandonedPrivateFolders(folder / "missing", "vantor"), 0);
  EXPECT_EQ(RemoveAbandonedPrivateFolders(folder.Path(), ""), 0);
}

}  // namespace
