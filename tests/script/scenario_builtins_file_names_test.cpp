/*
 * Tests SearchFile, which looks for a plain file name under a folder. It checks the folder itself
 * first, then its subfolders depth first in name order, down to kSearchFileMaxDepth levels. Each
 * test builds files with Touch inside a temporary root named after the process. Names with path
 * parts, empty names, folders of that name, and any symbolic link along the way all give no
 * result.
 */
#include "script/builtins/scenario_builtins_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SearchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any folder left from an earlier run of the same process id is removed first.
    root_ = fs::temp_directory_path() / ("vantor_search_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path Touch(const fs::path& relative) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path;
  }
  fs::path root_;
};

TEST_F(SearchFileTest, FindsInTheFolderFirstThenDepthFirstInNameOrder) {
  Touch("b/deep/Land.x");
  Touch("a/Other.x");
  Touch("c/Land.x");
  // b/deep comes before c because b sorts first, even though c/Land.x is shallower.
  EXPECT_EQ(SearchFile(root_, "Land.x"), root_ / "b/deep/Land.x");
  Touch("Land.x");
  // A match in the folder itself beats any match below it.
  EXPECT_EQ(SearchFile(root_, "Land.x"), root_ / "Land.x");
  EXPECT_EQ(SearchFile(root_, "Missing.x"), std::nullopt);
  // A folder of the name is no file.
  fs::create_directories(root_ / "Folder.x");
  EXPECT_EQ(SearchFile(root_, "Folder.x"), std::nullopt);
}

TEST_F(SearchFileTest, RefusesNamesThatAreNotPlain) {
  Touch("sub/Land.x");
  Touch("Land.x");
  // The search starts in sub, so sub/Land.x and ../Land.x would both name existing files; they
  // must still be refused.
  for (const char* name : {"../Land.x", "sub/Land.x", "", "..", "/etc/hostname"})
    EXPECT_EQ(SearchFile(root_ / "sub", name), std::nullopt) << name;
}

TEST_F(SearchFileTest, DepthIsBounded) {
  fs::path deep;
  for (int i = 0; i < kSearchFileMaxDepth; ++i) deep /= "d";
  Touch(deep / "Near.x");
  Touch(deep / "d" / "Far.x");
  // A file kSearchFileMaxDepth folders down is still found, but one more level is not.
  EXPECT_EQ(SearchFile(root_, "Near.x"), root_ / deep / "Near.x");
  EXPECT_EQ(SearchFile(root_, "Far.x"), std::nullopt);
}

TEST_F(SearchFileTest, FollowsNoLinks) {
  const fs::path outside = root_ / "outside";
  Touch("outside/Secret.x");
  fs::create_directories(root_ / "inside");
  fs::create_directory_symlink(outside, root_ / "inside" / "link");
  fs::create_symlink(outside / "Secret.x", root_ / "inside" / "Linked.x");
  // A loop of links would never end if links were followed.
  fs::create_directory_symlink(root_ / "inside", root_ / "inside" / "loop");
  EXPECT_EQ(SearchFile(root_ / "inside", "Secret.x"), std::nullopt);
  EXPECT_EQ(SearchFile(root_ / "inside", "Linked.x"), std::nullopt);
  const fs::path before = fs::current_path();
  // Searched from the real folder, Secret.x is found, and the working directory is the same
  // afterwards.
  EXPECT_EQ(SearchFile(root_, "Secret.x"), outside / "Secret.x");
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
