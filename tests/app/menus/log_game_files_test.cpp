/*
 * Tests saving and loading log files and game files through the program's global state: the world,
 * the replay, the program paths, the course and the camera. SetUp loads the land and the start
 * model from the build's Resources folder. It then gives each test an empty Data folder of its own
 * under the temp directory, points the program paths at both, and places the models and the scene.
 * RecordAndSave runs a recording over five stepped frames, ends it and saves it into that folder.
 * The tests then check what loading a log or a game leaves in those globals.
 */
#include "app/menus/log_game_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_placement.h"
#include "app/program/sim_application.h"
#include "assets/resource_names.h"
#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_file.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "physics/world.h"

namespace {

// VANTOR_BIN_DIR is set by the build; its Resources folder holds the land and the start model that
// every test here begins from.
const std::filesystem::path kResources = std::filesystem::path(VANTOR_BIN_DIR) / "Resources";

// The start model on the generated land, with a Data folder of the test's own.
class LogGameFilesTest : public ::testing::Test {
 protected:
  // A fatal ASSERT here stops SetUp before the paths are set, and gtest then skips the test body,
  // so no test runs against a half-prepared scene.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadLandMesh(g_World, g_ProgramPictures, kResources / assets::kLandFileName, error)) << error;
    const std::filesystem::path model = kResources / assets::kStartModelFileName;
    ASSERT_EQ(LoadModelFile(model.string().c_str(), false), kModelOk);
    // The name joins the process id and the test's name, so runs in parallel processes and the
    // tests of one run never share a folder; remove_all clears whatever an earlier run with the
    // same id left.
    data_ = std::filesystem::temp_directory_path() /
            ("vantor_app_logs_" + std::to_string(::getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    // LoadLogFile writes its model copy into dataDir, which is why the first test expects
    // modelPath to become data_ / kLogModelFileName.
    g_ProgramPaths.dataDir = data_;
    g_ProgramPaths.resourcesDir = kResources;
    g_ProgramPaths.modelPath = model.string();
    g_ProgramPaths.modelName = assets::kStartModelFileName;
    g_ProgramPaths.landPath = (kResources / assets::kLandFileName).string();
    g_ProgramPaths.landName = assets::kLandFileName;
    // The models are placed at the origin; the course test relies on model 0's core standing
    // there, inside the start checkpoint.
    PlaceProgramModels(0.0f, 0.0f, 0.0f);
    InitProgramScene(0.0f, 1);
  }
  void TearDown() override { std::filesystem::remove_all(data_); }

  // Records a few frames of the start model and saves them.
  std::filesystem::path RecordAndSave() {
    // The record command has to run once through RunLogCommandOfFrame before the frames, otherwise
    // AdvanceReplayFrame has no recording to add to; five loop passes give the frameCount of 5
    // checked after loading.
    g_Replay.logCommand = kLogCommandRecord;
    RunLogCommandOfFrame();
    for (int f = 0; f < 5; ++f) {
      ReplayKeyInput(0, 1);
      g_World.Step(false);
      AdvanceReplayFrame();
    }
    // The recording is ended before SaveLogFile writes it.
    EndReplay();
    const std::filesystem::path log = data_ / "run.vtl";
    // EXPECT rather than ASSERT: a failed save is reported, the path is still returned, and the
    // caller's load of it then fails too.
    EXPECT_TRUE(SaveLogFile(log));
    return log;
  }

  std::filesystem::path data_;
};

TEST_F(LogGameFilesTest, ASavedLogLoadsAsTheCurrentModelAndAsksForPlay) {
  const std::filesystem::path log = RecordAndSave();
  std::string error;
  ASSERT_TRUE(LoadLogFile(log, nullptr, error));
  EXPECT_EQ(g_ProgramPaths.modelPath, (data_ / kLogModelFileName).string());
  EXPECT_EQ(g_ProgramPaths.modelName, kLogModelFileName);
  EXPECT_EQ(g_ProgramPaths.landName, assets::kLandFileName);
  EXPECT_EQ(g_Replay.logCommand, kLogCommandPlay);
  EXPECT_EQ(g_Replay.frameCount, 5);
  // Play starts from the log, with the recorded regulation.
  EXPECT_TRUE(RunLogCommandOfFrame());
  EXPECT_EQ(g_Replay.state, kReplayPlaying);
  // Reloading the current model reads the copy; the rebuilt model has no recorded start to play.
  EndReplay();
  EXPECT_EQ(LoadModelFile(g_ProgramPaths.modelPath.c_str(), false), kModelOk);
  g_Replay.logCommand = kLogCommandPlay;
  RunLogCommandOfFrame();
  EXPECT_EQ(g_Replay.state, kReplayIdle);
}

TEST_F(LogGameFilesTest, ALogNamingAMissingLandKeepsTheLand) {
  const std::filesystem::path log = RecordAndSave();
  std::string text;
  {
    std::ifstream in(log, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The log keeps the land's name on a line of its own; the 8 characters replaced are
  // "\nLand.x\n", so only that line changes to name a land that is not in Resources.
  text.replace(text.find("\nLand.x\n"), 8, "\nHills.x\n");
  std::ofstream(log, std::ios::binary) << text;
  std::string error;
  // The load still succeeds but reports through error; the land on screen stays, while the replay
  // keeps the name the log asked for.
  ASSERT_TRUE(LoadLogFile(log, nullptr, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(g_ProgramPaths.landName, assets::kLandFileName);
  EXPECT_EQ(g_Replay.logLandName, "Hills.x");
  // A missing log changes nothing.
  const std::string model = g_ProgramPaths.modelPath;
  // Reset so the check after the failed load shows that a missing file does not ask for play.
  g_Replay.logCommand = kLogCommandNone;
  EXPECT_FALSE(LoadLogFile(data_ / "missing.vtl", nullptr, error));
  EXPECT_EQ(g_ProgramPaths.modelPath, model);
  EXPECT_EQ(g_Replay.logCommand, kLogCommandNone);
}

TEST_F(LogGameFilesTest, SaveLogNeedsARecording) {
  g_World.FreeChips();  // nothing saved for the chips
  ASSERT_EQ(LoadModelFile(g_ProgramPaths.modelPath.c_str(), false), kModelOk);
  EXPECT_FALSE(SaveLogFile(data_ / "none.vtl"));
}

// LoadGameFile returns the name of the land the game uses, or nullopt when the file cannot be
// read, as the last check shows.
TEST_F(LogGameFilesTest, AGamesFirstCourseRunsFromModel0sCore) {
  // What Open Game leaves (the menu request's own test covers the dialog and the land).
  ASSERT_EQ(LoadGameFile(std::filesystem::path(VANTOR_TEST_DATA_DIR) / "games/short_course.vtg"), "Land.x");
  InitProgramScene(0.0f, 0);
  g_Course.currentCourse = 1;
  g_Course.nextCheckpoint = 0;
  EXPECT_EQ(CourseStartHeading(1), 0.0f);
  EXPECT_EQ(CourseStartHeading(12), 0.0f);
  // Model 0's core stands at the origin, inside the start checkpoint.
  g_Course.countdown = 0;
  // With the countdown at 0 and the core inside checkpoint 0, one frame passes that checkpoint:
  // nextCheckpoint becomes 1 and the countdown restarts at kStartCountdownFrames.
  EXPECT_TRUE(RunCourseCheckpointsOfFrame());
  EXPECT_EQ(g_Course.nextCheckpoint, 1);
  EXPECT_EQ(g_Course.countdown, kStartCountdownFrames);
  EXPECT_EQ(LoadGameFile(data_ / "missing.vtg"), std::nullopt);
}

TEST_F(LogGameFilesTest, AViewTargetOutsideTheModelIsNotTaken) {
  RecordAndSave();
  // 10000 lies far beyond the chips of the start model, so play must not take it as the view
  // target; the camera's earlier target 2 is dropped as well and the view falls back to 0.
  g_Replay.recordViewTarget = 10000;
  g_Replay.logCommand = kLogCommandPlay;
  g_Camera.viewTarget = 2;
  RunLogCommandOfFrame();
  EXPECT_EQ(g_Replay.state, kReplayPlaying);
  EXPECT_EQ(g_Camera.viewTarget, 0);
}

}  // namespace
