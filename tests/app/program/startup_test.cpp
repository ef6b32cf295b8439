// Start-up's failure cases: each ends with the framework's generic message and no crash; a program
// folder without Resources takes the current folder as its base.
#include <gtest/gtest.h>

#include <fstream>

#include "app/errors/framework_errors.h"
#include "tests/app/app_test_fixture.h"

namespace {

using app_test::AppTest;
using app_test::kBin;

class StartUpTest : public AppTest {
 protected:
  // The case name goes into the folder name, with "no scenario" written without its space. The
  // process id keeps parallel runs apart.
  std::filesystem::path CopyOfProgram(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vantor_startup_" + std::string(name == std::string("no scenario") ? "noscenario" : name) + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Data");
    std::filesystem::copy(kBin / "Resources", folder / "Resources", std::filesystem::copy_options::recursive);
    // Recorded so TearDown can remove each folder even if an assertion ends the test early.
    folders.push_back(folder);
    return folder;
  }
  bool StartIn(const std::filesystem::path& base) {
    // A new settings store and a new application for each start, so a failed start leaves nothing
    // behind for the next row.
    settingsFile = std::make_unique<SettingsStore>(settingsPath);
    app = std::make_unique<CSimApplication>(FrameworkServices{clock, ui, devices, pump}, base,
                                            SimServices{.settings = *settingsFile, .midi = midi,
                                                        .input = &input, .network = &network});
    return app->Create() == kOk;
  }
  // The device is closed before the base fixture tears down, and the scratch folders are removed
  // last.
  void TearDown() override {
    if (app) app->CloseDevice();
    AppTest::TearDown();
    for (const auto& folder : folders) std::filesystem::remove_all(folder);
  }
  std::vector<std::filesystem::path> folders;
};

TEST_F(StartUpTest, AMissingOrChiplessStartModelOrAMissingScenarioEndsStartUpWithTheGenericMessage) {
  const struct {
    const char* name;
    const char* text;  // null: the file is removed
    // Rows that give no file act on Basic.txt. Only the scenario row names another file.
    const char* file = "Basic.txt";
  } rows[] = {{"missing", nullptr},
              {"chipless", "VAL {\n}\nKEY {\n}\nBODY {\n}\n"},
              {"empty", ""},
              {"no scenario", nullptr, "System.vts"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path folder = CopyOfProgram(row.name);
    // A null text removes the file. Otherwise the text is written in binary, so the file holds
    // exactly those bytes.
    if (row.text == nullptr) {
      std::filesystem::remove(folder / "Resources" / row.file);
    } else {
      std::ofstream(folder / "Resources" / row.file, std::ios::binary) << row.text;
    }
    // Cleared first, so that exactly one message from this start can be counted.
    ui.texts.clear();
    EXPECT_FALSE(StartIn(folder));
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0], FrameworkErrorMessage(kFail, ErrorKind::MustExit));
    // The application is closed and dropped, and kBin made current again, before the next row
    // copies the folder.
    app->CloseDevice();
    app.reset();
    std::filesystem::current_path(kBin);
  }
}

TEST_F(StartUpTest, WithoutAResourcesFolderTheCurrentFolderIsTheBase) {
  // A folder with no Resources in it, used as the program's base.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / ("vantor_startup_empty" + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  folders.push_back(empty);
  // The current folder is kBin, so the fallback base has a Resources folder to find.
  std::filesystem::current_path(kBin);
  ASSERT_TRUE(StartIn(empty));
  EXPECT_EQ(g_ProgramPaths.exeDir, kBin);
  EXPECT_EQ(g_ProgramPaths.resourcesDir, kBin / "Resources");
  // The start-up ends with the Resources folder current.
  EXPECT_EQ(std::filesystem::current_path(), kBin / "Resources");

  // And a base with neither: the folders are missing and start-up fails with the generic message.
  app->CloseDevice();
  app.reset();
  // The current folder is now the empty one too, so neither the base nor the current folder holds
  // Resources.
  std::filesystem::current_path(empty);
  ui.texts.clear();
  EXPECT_FALSE(StartIn(empty));
  EXPECT_EQ(ui.texts.size(), 1u);
}

}  // namespace
