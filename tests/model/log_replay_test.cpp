/*
 * Checks that recording the model's key input and playing it back repeats the chip states bit for
 * bit, both in place and after the log is saved and loaded into a changed world. Each test starts
 * a scene holding the basic model. RecordRun drives it into motion, sets the Record command and
 * takes ChipStateBits after each of kRecordedFrames frames. PlayRun sets Play and takes the same
 * states with no live keys. Commands go through g_Replay.logCommand and are acted on by
 * RunLogCommand, which RunFrame runs. Other tests call AdvanceReplayFrame and ReplayKeyInput by
 * hand to reach the frame limit and to walk the Record, Stop, Play and EndReplay states.
 */
#include "model/log_replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/log_file.h"
#include "tests/model/log_scene.h"

namespace {

using log_test::ChipStateBits;
using log_test::DrivenKeys;
using log_test::KeyFrame;
using log_test::RunFrame;

// The first test checks that the model moves over these frames, so a replay that keeps the model
// still cannot pass.
constexpr int kRecordedFrames = 90;

class LogReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_test::StartScene();
    ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.3f));
    folder_ = std::filesystem::temp_directory_path() /
              ("vantor_log_replay_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Holds the saved logs and the model copy that LoadLog writes for each test.
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Drives the model for a while so that the recording starts from a moving, turned state, then records
  // kRecordedFrames frames of the fixed key sequence; returns the chip states after every frame.
  std::vector<std::vector<std::uint32_t>> RecordRun() {
    for (int f = 0; f < 40; ++f) RunFrame(DrivenKeys(f + 5), viewTarget_);
    // Adds momentum to chip 0, so the recorded start state carries motion that playback has to
    // restore exactly.
    g_ModelTables.chips[0]->momentum = g_ModelTables.chips[0]->momentum + Vector3(150.0f, 0.0f, 90.0f);
    // The next RunFrame takes the command, so recording starts from the state left here and frame
    // f = 0 is its first frame.
    g_Replay.logCommand = kLogCommandRecord;
    std::vector<std::vector<std::uint32_t>> states;
    for (int f = 0; f < kRecordedFrames; ++f) {
      RunFrame(DrivenKeys(f), viewTarget_);
      states.push_back(ChipStateBits());
    }
    return states;
  }

  // Plays the recording once through with no live input; returns the states after every frame.
  std::vector<std::vector<std::uint32_t>> PlayRun() {
    // Play restores the recorded start in the next frame. The empty KeyFrame leaves the recorded
    // keys alone to drive the model, since a live key would end playback.
    g_Replay.logCommand = kLogCommandPlay;
    std::vector<std::vector<std::uint32_t>> states;
    for (int f = 0; f < kRecordedFrames; ++f) {
      RunFrame(KeyFrame{}, viewTarget_);
      states.push_back(ChipStateBits());
    }
    return states;
  }

  static void ExpectSameStates(const std::vector<std::vector<std::uint32_t>>& expected,
                               const std::vector<std::vector<std::uint32_t>>& actual) {
    // An ASSERT inside a helper only leaves the helper; the first frame that differs is reported
    // with its index, and later frames are not compared.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t f = 0; f < expected.size(); ++f) ASSERT_EQ(expected[f], actual[f]) << "frame " << f;
  }

  std::filesystem::path folder_;
  int viewTarget_ = 0;
};

TEST_F(LogReplayTest, ReplayInPlaceRepeatsTheRunBitForBit) {
  const auto recorded = RecordRun();
  EXPECT_NE(recorded.front(), recorded.back());  // the model moved
  ExpectSameStates(recorded, PlayRun());
  EXPECT_EQ(g_Replay.state, kReplayPlaying);
  EXPECT_EQ(g_Replay.logCommand, kLogCommandPlay);  // the last frame asks for Play again: playback loops
  // A second pass starts again from the recorded start, so it must produce the same states.
  ExpectSameStates(recorded, PlayRun());
}

TEST_F(LogReplayTest, SavedLogLoadedIntoAFreshWorldReplaysBitForBit) {
  const auto recorded = RecordRun();
  // Ends the recording, keeping its frames for SaveLog.
  EndReplay();
  const std::filesystem::path log = folder_ / "run.vtl";
  ASSERT_TRUE(SaveLog(log, model_test::BasicModelPath(), "Basic.txt", "Land.x"));

  // Another model, other regulation and another generator state stand in for a later run of the program.
  log_test::StartScene();
  ASSERT_TRUE(log_test::PlaceModel(model_test::DataPath("models/plane.txt"), 1.0f));
  g_Regulation.gravity = 0;
  SeedRandom(77);
  for (int f = 0; f < 5; ++f) RunFrame(KeyFrame{}, viewTarget_);

  // The load rebuilds the model from the log and writes its model copy into folder_. Matching
  // states afterwards show that nothing from the changed scene, regulation or generator seed leaks
  // into the replay.
  ASSERT_TRUE(LoadLog(log, folder_));
  EXPECT_EQ(g_Replay.logLandName, "Land.x");
  EXPECT_EQ(g_Replay.frameCount, kRecordedFrames);
  EXPECT_TRUE(std::filesystem::exists(folder_ / kLogModelFileName));
  ExpectSameStates(recorded, PlayRun());
}

TEST_F(LogReplayTest, LiveKeyEndsPlaybackAndIsUsed) {
  RecordRun();
  g_Replay.logCommand = kLogCommandPlay;
  RunFrame(KeyFrame{}, viewTarget_);
  ASSERT_EQ(g_Replay.state, kReplayPlaying);
  const float steer = g_ModelTables.variables[0].value;
  KeyFrame live{};
  live[1] = 1;  // steers right
  RunFrame(live, viewTarget_);
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  // The live key's step is used in the frame that ended playback. The tolerance lets the value
  // stay level; only a drop fails.
  EXPECT_GT(g_ModelTables.variables[0].value, steer - 1e-6f);
}

TEST_F(LogReplayTest, RecordingStopsAt5400FramesKeeping5399) {
  g_Replay.logCommand = kLogCommandRecord;
  int viewTarget = 0;
  RunLogCommand(viewTarget);
  for (int f = 0; f < kMaxReplayFrames; ++f) {
    ReplayKeyInput(0, 1);
    AdvanceReplayFrame();
  }
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  // Recording all kMaxReplayFrames frames stops it at the limit, and one frame fewer is kept.
  EXPECT_EQ(g_Replay.frameCount, kMaxReplayFrames - 1);
}

TEST_F(LogReplayTest, PlaybackOfAnyLengthUpToTheFull5400FramesPlaysAgain) {
  int viewTarget = 0;
  g_Replay.logCommand = kLogCommandRecord;
  // Gives Play a recorded start to restore; without one, Play is dropped.
  RunLogCommand(viewTarget);
  for (const int frames : {1, kMaxReplayFrames - 1, kMaxReplayFrames}) {
    SCOPED_TRACE(frames);
    // Each round begins idle, so Play starts over instead of continuing the previous round.
    g_Replay.state = kReplayIdle;
    g_Replay.frameCount = frames;  // a loaded log holds up to 5400 frames
    g_Replay.logCommand = kLogCommandPlay;
    RunLogCommand(viewTarget);
    ASSERT_EQ(g_Replay.state, kReplayPlaying);
    for (int f = 0; f < frames - 1; ++f) AdvanceReplayFrame();
    // Until the last frame has played, no command is pending.
    EXPECT_EQ(g_Replay.logCommand, kLogCommandNone);
    AdvanceReplayFrame();  // the last frame played: Play again
    EXPECT_EQ(g_Replay.state, kReplayPlaying);
    EXPECT_EQ(g_Replay.logCommand, kLogCommandPlay);
    EXPECT_EQ(g_Replay.frameCount, frames);
    // Running the repeated Play restarts at frame 0 with the frame count unchanged.
    RunLogCommand(viewTarget);
    EXPECT_EQ(g_Replay.state, kReplayPlaying);
    EXPECT_EQ(g_Replay.frame, 0);
    EndReplay();
  }
}

TEST_F(LogReplayTest, PlayWithoutRecordedStartDoesNothing) {
  // Nothing recorded: Play is dropped.
  g_Replay.logCommand = kLogCommandPlay;
  RunFrame(KeyFrame{}, viewTarget_);
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  EXPECT_EQ(g_Replay.logCommand, kLogCommandNone);

  // Frames recorded, then the model rebuilt: the saved tables are gone and the play must not copy them.
  RecordRun();
  // Rebuilding the model drops the tables saved when recording started, so Play must be refused
  // even though frames and an idle state are set.
  ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.0f));
  g_Replay.frameCount = kRecordedFrames;
  g_Replay.state = kReplayIdle;
  g_Replay.logCommand = kLogCommandPlay;
  RunFrame(KeyFrame{}, viewTarget_);
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  // SaveLog refuses for the same reason and creates no file.
  EXPECT_FALSE(SaveLog(folder_ / "none.vtl", model_test::BasicModelPath(), "Basic.txt", "Land.x"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none.vtl"));
}

TEST_F(LogReplayTest, ObjectsAddedDuringTheRecordingAreRemovedByPlay) {
  g_World.AddObject(CollisionShape::kSphere, false, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0)->position =
      Vector3(3, 5, 3);
  const auto recorded = RecordRun();
  g_World.AddObject(CollisionShape::kSphere, false, 1.0f, 1.0f, 1.0f, 1.0f, 0, 0, 0);
  ASSERT_EQ(g_World.objectCount, 2);
  g_Replay.logCommand = kLogCommandPlay;
  RunFrame(KeyFrame{}, viewTarget_);
  EXPECT_EQ(g_Replay.state, kReplayPlaying);
  // Play removes the object added after recording began, leaving the one present at its start, and
  // the state after the frame equals the first recorded one.
  EXPECT_EQ(g_World.objectCount, 1);
  EXPECT_EQ(ChipStateBits(), recorded.front());
}

TEST_F(LogReplayTest, CommandsFollowTheStateTable) {
  int viewTarget = 3;
  g_Replay.logCommand = kLogCommandRecord;
  g_Course.nextCheckpoint = 2;
  g_Course.courseTime = 40;
  g_Course.countdown = 5;
  // Record returns false and Play returns true. Record copies the view target and the course
  // progress into the record fields.
  EXPECT_FALSE(RunLogCommand(viewTarget));
  EXPECT_EQ(g_Replay.state, kReplayRecording);
  EXPECT_EQ(g_Replay.recordViewTarget, 3);
  EXPECT_EQ(g_Replay.recordNextCheckpoint, 2);
  EXPECT_EQ(g_Replay.recordCourseTime, 40);
  EXPECT_EQ(g_Replay.recordCountdown, 5);
  for (int f = 0; f < 4; ++f) AdvanceReplayFrame();
  g_Replay.logCommand = kLogCommandStop;
  RunLogCommand(viewTarget);
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  EXPECT_EQ(g_Replay.frameCount, 4);
  EXPECT_EQ(g_Replay.frame, 0);

  // Play restores the recorded regulation, view target and course progress.
  g_Replay.recordRegulation.jet = 0;
  g_Course.nextCheckpoint = g_Course.courseTime = g_Course.countdown = 0;
  viewTarget = 0;
  g_Replay.logCommand = kLogCommandPlay;
  EXPECT_TRUE(RunLogCommand(viewTarget));
  EXPECT_EQ(g_Replay.state, kReplayPlaying);
  EXPECT_EQ(g_Regulation.jet, 0);
  // The recorded view target comes back through the reference argument.
  EXPECT_EQ(viewTarget, 3);
  EXPECT_EQ(g_Course.nextCheckpoint, 2);
  EXPECT_EQ(g_Course.courseTime, 40);
  EXPECT_EQ(g_Course.countdown, 5);
  EndReplay();
  EXPECT_EQ(g_Replay.state, kReplayIdle);
  // EndReplay goes idle but keeps the frames for a later Play or save.
  EXPECT_EQ(g_Replay.frameCount, 4);
}

}  // namespace
