/*
 * Tests the file built-ins against a temporary tree of current, data, resources and elsewhere
 * folders. A RecordingScriptServices records what each built-in asks of the host. _SAVE writes
 * only plain names into the current folder and never through a link or into a FIFO. _LOADLAND
 * searches the folders for plain names and places the model. _RELOAD rereads the model file and
 * keeps the old model when the file has an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "model/model_variables.h"
#include "physics/chip.h"
#include "scenes/recording_script_services.h"
#include "scenario_fixture.h"
#include "tests/base/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class ScenarioFilesTest : public ScenarioFixture {
 protected:
  void SetUp() override {
    ScenarioFixture::SetUp();
    root_ = fs::temp_directory_path() / ("vantor_scenario_files_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* folder : {"current", "data", "resources", "elsewhere"}) fs::create_directories(root_ / folder);
    // The last entry names the land treated as already loaded, as the Land.x case of the _LOADLAND
    // test shows.
    services.folders = {root_ / "current", root_ / "data", root_ / "resources", "", "Land.x"};
    // Points the fixture at the recorder, so the built-ins' host calls appear in services.calls.
    services_ = &services;
  }
  void TearDown() override {
    fs::remove_all(root_);
    ScenarioFixture::TearDown();
  }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  int FilesIn(const fs::path& folder) {
    int n = 0;
    // Counts regular files at any depth; links and folders add nothing.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) n += entry.is_regular_file();
    return n;
  }

  RecordingScriptServices services;
  fs::path root_;
};

TEST_F(ScenarioFilesTest, SaveWritesPlainNamesIntoTheCurrentFolderOnly) {
  const struct {
    std::string name;
    bool written;
  } cases[] = {
      {"saved.txt", true},
      {"../elsewhere/x.txt", false},
      {(root_ / "elsewhere" / "abs.txt").string(), false},
      {"", false},
      {std::string("nul\0.txt", 8), false},
      {"sub/x.txt", false},
      {"..", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // _SAVE gives 0 whether or not a file was written.
    EXPECT_EQ(Result("_SAVE", {c.name}), 0.0);
  }
  // Of the seven names, only saved.txt produces a file, and nothing reaches elsewhere.
  EXPECT_EQ(FilesIn(root_ / "current"), 1);
  EXPECT_EQ(FilesIn(root_ / "elsewhere"), 0);
  std::ifstream saved(root_ / "current" / "saved.txt");
  std::string first;
  std::getline(saved, first);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(Result("_SAVE", {5.0}), 0.0);  // no name: nothing
  EXPECT_EQ(FilesIn(root_ / "current"), 1);
}

// A name that is a link or a FIFO is not written: the link's target keeps its text and the call does
// not wait for a reader. The script still gets 0; the user is told on stderr.
TEST_F(ScenarioFilesTest, SaveWritesNothingThroughALinkOrIntoAFifo) {
  Write(root_ / "elsewhere" / "victim.txt", "victim");
  fs::create_symlink(root_ / "elsewhere" / "victim.txt", root_ / "current" / "link.txt");
  const fs::path fifo = root_ / "current" / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* name : {"link.txt", "fifo.txt"}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStderr();
    // ReturnsPromptly is given the FIFO path, since writing into a FIFO with no reader would
    // block.
    EXPECT_EQ(ReturnsPromptly(fifo, [&] { return Result("_SAVE", {std::string(name)}); }), 0.0);
    // The message names the full path in the current folder and ends with a newline.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "_SAVE: cannot write " + (root_ / "current" / name).string() + "\n");
  }
  std::ifstream victim(root_ / "elsewhere" / "victim.txt");
  std::string text;
  std::getline(victim, text);
  EXPECT_EQ(text, "victim");
  EXPECT_TRUE(fs::is_symlink(root_ / "current" / "link.txt"));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(ScenarioFilesTest, LoadLandSearchesTheThreeFoldersForPlainNames) {
  Write(root_ / "data" / "lands" / "Hills.x", "x");
  Write(root_ / "resources" / "Hills.x", "x");
  Write(root_ / "elsewhere" / "Far.x", "x");
  // Hills.x exists both in data/lands and in resources; data is searched with its subfolders
  // before resources is reached.
  EXPECT_EQ(Result("_LOADLAND", {std::string("Hills.x")}), 0.0);
  ASSERT_EQ(services.calls.size(), 1u);
  // The recorded call carries the found path and the plain name.
  EXPECT_EQ(services.calls[0], "LoadLand " + (root_ / "data" / "lands" / "Hills.x").string() + " Hills.x");
  // Names that are not plain read nothing.
  services.calls.clear();
  for (const char* name : {"../elsewhere/Far.x", "/etc/hostname", "", "lands/Hills.x"})
    EXPECT_EQ(Result("_LOADLAND", {std::string(name)}), 0.0) << name;
  EXPECT_TRUE(services.calls.empty());
  // The land already loaded: only the frame counter.
  g_World.frameCounter = 5;
  // Asking for the land named as loaded calls no service and only sets the frame counter to -1.
  EXPECT_EQ(Result("_LOADLAND", {std::string("Land.x")}), 0.0);
  EXPECT_EQ(g_World.frameCounter, -1);
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(ScenarioFilesTest, LoadLandPlacesTheModelOnlyWhenTheLandLoaded) {
  Write(root_ / "current" / "Hills.x", "x");
  const Vector3 before = g_ModelTables.chips[0]->position;
  services.loadLandResult = 3;
  // The service's result, 3, is returned to the script, and the model stays where it was.
  EXPECT_EQ(Result("_LOADLAND", {std::string("Hills.x")}), 3.0);
  EXPECT_EQ(g_ModelTables.chips[0]->position, before);
  EXPECT_EQ(g_World.frameCounter, -1);
  // Without land under the origin the model stands at height 0, its chips with it.
  services.loadLandResult = 0;
  g_World.ReleaseLand();
  g_ModelTables.chips[0]->position = Vector3(5.0f, 7.0f, 9.0f);
  // With a result of 0 and no land under the origin, the core moves from (5, 7, 9) to the origin,
  // and chip 1 follows to within 2 units.
  EXPECT_EQ(Result("_LOADLAND", {std::string("Hills.x")}), 0.0);
  EXPECT_EQ(g_ModelTables.chips[0]->position, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_LT((g_ModelTables.chips[1]->position - g_ModelTables.chips[0]->position).Length(), 2.0f);
}

TEST_F(ScenarioFilesTest, ReloadReadsTheModelFileAgain) {
  const fs::path model = root_ / "data" / "Two.txt";
  Write(model, "Val {\n}\nKey {\n}\nBody {\n Core() {\n  N:Chip() {\n  }\n }\n}\n");
  services.folders.modelPath = model.string();
  g_ModelTables.chips[0]->position = Vector3(3.0f, 1.0f, 4.0f);
  // The file defines a core and one chip, so the count becomes 2.
  EXPECT_EQ(Result("_RELOAD"), 0.0);
  EXPECT_EQ(g_ModelTables.chipCount, 2);
  EXPECT_TRUE(services.calls.empty());  // no land: no placement
  services.landLoaded = true;
  g_ModelTables.chips[0]->position = Vector3(3.0f, 1.0f, 4.0f);
  EXPECT_EQ(Result("_RELOAD"), 0.0);
  ASSERT_EQ(services.calls.size(), 1u);
  // Placement is asked for only once a land is loaded, and it uses the core's x and z, 3 and 4,
  // out of the position (3, 1, 4).
  EXPECT_EQ(services.calls[0], "PlaceModels 3,4 0");
  // A file with an error: its code, and the model stays.
  Write(model, "Val {\n}\nKey {\n}\nBody {\n Core() {\n  N:Nonsense() {\n  }\n }\n}\n");
  // An unknown chip type returns a positive error code, and the previous two-chip model stays.
  EXPECT_GT(Result("_RELOAD"), 0.0);
  EXPECT_EQ(g_ModelTables.chipCount, 2);
}

}  // namespace
