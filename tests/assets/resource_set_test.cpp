/*
 * Checks the resource set that assets::BuildResourceSet produces, reached through Generated and
 * FindGenerated. It checks that required names are present and unique, that textures named by
 * meshes exist, and that a rebuild matches byte for byte. It also checks the folders the build
 * wrote. WriteResourceFolders and WriteIfChanged are run in a TempFolder, which gives each test a
 * directory of its own. The last test loads the start scenario into a fresh Lua state and checks
 * its entry functions.
 */
#include "assets/resource_names.h"
#include "assets/resource_set.h"
#include "tests/assets/test_support.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

namespace {

using assets_test::EndsWith;
using assets_test::FindGenerated;
using assets_test::Generated;
namespace fs = std::filesystem;

// Gathers every mesh, HUD texture and single named file into one list for the presence check.
std::vector<std::string> RequiredNames() {
  std::vector<std::string> names;
  for (auto n : assets::kMeshFileNames) names.emplace_back(n);
  for (auto n : assets::kHudTextureFileNames) names.emplace_back(n);
  for (auto n : {assets::kSkyMeshFileName, assets::kLandFileName, assets::kStartScenarioFileName,
                 assets::kSplashFileName, assets::kIconFileName})
    names.emplace_back(n);
  return names;
}

// A missing file yields an empty string rather than an exception, so comparisons against it fail
// instead of aborting the test.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder, removed again at the end of the test.
class TempFolder {
 public:
  // The process id and test name keep concurrent runs and different tests apart; removing first
  // clears anything left behind by an earlier run with the same name.
  TempFolder()
      : path_(fs::temp_directory_path() / ("vantor_assets_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST(ResourceSet, HoldsEveryFileTheProgramLoadsByName) {
  for (const std::string& name : RequiredNames()) EXPECT_NE(FindGenerated(name), nullptr) << name;
  std::set<std::string> seen;
  for (const auto& f : Generated()) {
    // insert reports false for a name already seen, which flags duplicates.
    EXPECT_TRUE(seen.insert(f.name).second) << "generated twice: " << f.name;
    EXPECT_FALSE(f.bytes.empty()) << f.name;
  }
}

TEST(ResourceSet, EveryTextureThatAMeshNamesIsGenerated) {
  for (const auto& f : Generated()) {
    // Meshes carry both .X and .x extensions, so both are matched.
    if (!EndsWith(f.name, ".X") && !EndsWith(f.name, ".x")) continue;
    const assets_test::XMesh mesh = assets_test::ReadGeneratedMesh(f.name);
    for (const auto& m : mesh.materials) {
      if (!m.texture.empty()) {
        EXPECT_NE(FindGenerated(m.texture), nullptr) << f.name << " names " << m.texture;
      }
    }
  }
}

TEST(ResourceSet, IsTheSameOnEveryRun) {
  const std::vector<assets::ResourceFile> again = assets::BuildResourceSet();
  ASSERT_EQ(again.size(), Generated().size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].name, Generated()[i].name);
    // The order of files must match as well as their contents; EXPECT_TRUE with == keeps a failure
    // from printing both byte strings.
    EXPECT_TRUE(again[i].bytes == Generated()[i].bytes) << again[i].name;
  }
}

// The build ran the generator into the program's folder before the tests.
TEST(ResourceSet, TheBuildWroteTheResourcesAndDataFolders) {
  const fs::path bin = VANTOR_BIN_DIR;
  ASSERT_TRUE(fs::is_directory(bin / "Resources"));
  ASSERT_TRUE(fs::is_directory(bin / "Data"));
  for (const auto& f : Generated()) EXPECT_TRUE(ReadFile(bin / "Resources" / f.name) == f.bytes) << f.name;
  // The start model comes from the model files when they are there.
  const fs::path model = fs::path(VANTOR_TEST_DATA_DIR).parent_path().parent_path() / "assets" / "models" / "Basic.txt";
  if (fs::exists(model)) {
    EXPECT_EQ(ReadFile(bin / "Resources" / "Basic.txt"), ReadFile(model));
  }
}

TEST(ResourceSet, WritingAgainChangesNothingAndCopiesTheStartModel) {
  TempFolder temp;
  const fs::path model = temp.Path() / "model.txt";
  std::ofstream(model) << "a start model\n";
  const fs::path bin = temp.Path() / "bin";

  // The first write into an empty folder writes every generated file plus the copied start model.
  const int first = assets::WriteResourceFolders(bin, model);
  EXPECT_EQ(first, static_cast<int>(Generated().size()) + 1);
  EXPECT_TRUE(fs::is_directory(bin / "Data"));
  EXPECT_TRUE(fs::is_empty(bin / "Data"));
  EXPECT_EQ(ReadFile(bin / "Resources" / "Basic.txt"), "a start model\n");

  const auto landTime = fs::last_write_time(bin / "Resources" / "Land.x");
  // A second run with the same inputs writes nothing and leaves Land.x's modification time
  // untouched.
  EXPECT_EQ(assets::WriteResourceFolders(bin, model), 0);
  EXPECT_EQ(fs::last_write_time(bin / "Resources" / "Land.x"), landTime);

  // A changed or damaged file is written again, and nothing else.
  std::ofstream(bin / "Resources" / "Chip.X") << "damaged";
  // With an empty model path only the damaged Chip.X is rewritten, so the count is 1.
  EXPECT_EQ(assets::WriteResourceFolders(bin, ""), 1);
  EXPECT_TRUE(ReadFile(bin / "Resources" / "Chip.X") == FindGenerated("Chip.X")->bytes);
  // No .tmp file may be left in the folder after writing.
  for (const auto& entry : fs::directory_iterator(bin / "Resources"))
    EXPECT_FALSE(EndsWith(entry.path().filename().string(), ".tmp")) << entry.path();
}

// Returns true only when it writes. The same content again gives false, an empty string still
// replaces "two", and a missing parent folder throws rather than being created.
TEST(ResourceSet, WriteIfChangedReportsWhetherItWrote) {
  TempFolder temp;
  const fs::path file = temp.Path() / "a.txt";
  EXPECT_TRUE(assets::WriteIfChanged(file, "one"));
  EXPECT_FALSE(assets::WriteIfChanged(file, "one"));
  EXPECT_TRUE(assets::WriteIfChanged(file, "two"));
  EXPECT_EQ(ReadFile(file), "two");
  EXPECT_TRUE(assets::WriteIfChanged(file, ""));
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_THROW(assets::WriteIfChanged(temp.Path() / "missing" / "b.txt", "x"), std::exception);
}

TEST(ResourceSet, StartModelThatCannotBeReadIsAnError) {
  TempFolder temp;
  // A start model path that does not exist must throw rather than be skipped.
  EXPECT_THROW(assets::WriteResourceFolders(temp.Path() / "bin", temp.Path() / "no such model.txt"), std::exception);
}

// The start scenario is valid Lua 5.1 and defines the four entry functions (they call the simulator's
// built-ins, so the application's tests run them in the scenario host).
TEST(ResourceSet, StartScenarioRunsAndDefinesTheEntryFunctions) {
  const std::string text = FindGenerated(assets::kStartScenarioFileName)->bytes;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // luaL_loadbuffer only compiles the chunk and leaves any error message on the stack top; the
  // chunk name labels messages.
  ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "System.vts"), 0) << lua_tostring(L, -1);
  // Running the chunk defines its globals, so the entry functions can be looked up afterwards.
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
  for (const char* entry : {"OnInit", "OnReset", "OnFrame", "OnMode"}) {
    lua_getglobal(L, entry);
    EXPECT_TRUE(lua_isfunction(L, -1)) << entry;
    lua_pop(L, 1);
  }
  lua_close(L);
}

}  // namespace
