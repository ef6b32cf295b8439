// File lookup: exact names, the case-blind fallback, the file-part fallback, and names from files
// that try to leave their folder.
#include "platform/media/media_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test builds its own tree under the temporary folder, named by process id and test name, so
// runs cannot share files; secret.txt sits beside the Resources folder, outside the folder that
// lookups start from.
class MediaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vantor_media_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder = root / "Resources";
    // The parent folders are made first so that nested names such as Textures/Grass.png can be
    // written.
    for (const char* name : {"Resources/Core.X", "Resources/Textures/Grass.png", "Resources/sky.png", "secret.txt"}) {
      fs::create_directories((root / name).parent_path());
      std::ofstream(root / name) << "x";
    }
  }
  void TearDown() override { fs::remove_all(root); }
  // Gives the match relative to root with forward slashes, so expectations read the same on any
  // platform, and "(none)" when the lookup finds nothing.
  std::string Found(const std::optional<fs::path>& path) {
    return path ? fs::relative(*path, root).generic_string() : "(none)";
  }
  fs::path root, folder;
};

// LocateMediaFile takes names the program itself supplies: case is ignored, backslashes count as
// separators, "../" may leave the folder, and when the full name misses, only its file part is
// looked for in the folder.
TEST_F(MediaFile, ProgramNamesFindExactCaseBlindAndFilePartMatches) {
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"Core.X", "Resources/Core.X"},
      {"core.x", "Resources/Core.X"},
      {"CORE.X", "Resources/Core.X"},
      {"textures/GRASS.PNG", "Resources/Textures/Grass.png"},
      {"Textures\\Grass.png", "Resources/Textures/Grass.png"},
      {"C:\\Program Files\\Vantor\\Sky.PNG", "Resources/sky.png"},  // only its file part is here
      {"Other/Sky.png", "Resources/sky.png"},
      {"../secret.txt", "secret.txt"},  // the program's own names may climb
      {"Missing.x", "(none)"},
      {"", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Found(LocateMediaFile(folder, c.name)), c.found);
  }
  // An absolute path is found where it points, even outside the folder.
  EXPECT_EQ(Found(LocateMediaFile(folder, (root / "secret.txt").string())), "secret.txt");  // a chosen path
}

// LocateFileInFolder takes names read from files: absolute names and names that climb out find
// nothing, yet a climbing name whose file part exists in the folder is still found through the
// file-part fallback.
TEST_F(MediaFile, NamesFromFilesStayInsideTheFolder) {
  const std::string absolute = (root / "secret.txt").string();
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"SKY.png", "Resources/sky.png"},
      {"Textures\\\\grass.PNG", "Resources/Textures/Grass.png"},
      {"../secret.txt", "(none)"},
      {"..\\..\\secret.txt", "(none)"},
      {absolute.c_str(), "(none)"},
      {"/etc/passwd", "(none)"},
      {"..", "(none)"},
      {"C:sky.png", "Resources/sky.png"},
      {"../Resources/sky.png", "Resources/sky.png"},  // the file part alone, inside the folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Found(LocateFileInFolder(folder, c.name)), c.found);
  }
}

}  // namespace
