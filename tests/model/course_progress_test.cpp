#include "model/course_progress.h"

#include <gtest/gtest.h>

#include "model/game_file.h"
#include "tests/model/log_scene.h"

namespace {

class CourseProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameCourse& c = g_Course.gameCourses[1];
    c.flags = {1, 0, 1, 0, 1, 0, 1};  // G A T J U C S
    c.centre[0] = Vector3(0, 0, 0);
    c.centre[1] = Vector3(0, 0, 10);
    c.centre[2] = Vector3(kCheckpointListEnd - 1.0f, 0, 0);
    c.radius[0] = c.radius[1] = 2.0f;
    c.count = 3;
    g_Course.currentCourse = 1;
    g_Course.courseTime = 0;
    regulation_ = Regulation();
  }
  Regulation regulation_;
};

TEST_F(CourseProgressTest, CheckpointsPassStrictlyInsideInOrder) {
  // Exactly on the sphere is not inside.
  EXPECT_FALSE(RunCourseCheckpoints(Vector3(2, 0, 0), false, regulation_));
  EXPECT_EQ(g_Course.nextCheckpoint, 0);
  EXPECT_EQ(g_Course.courseTime, -1);
  // The start: regulation from the course (its C and S cross over), countdown, time 0.
  g_Replay.recordNextCheckpoint = 7;
  EXPECT_TRUE(RunCourseCheckpoints(Vector3(1.9f, 0, 0), false, regulation_));
  EXPECT_EQ(regulation_.gravity, 1);
  EXPECT_EQ(regulation_.air, 0);
  EXPECT_EQ(regulation_.ccd, 0);
  EXPECT_EQ(regulation_.script, 1);
  EXPECT_EQ(g_Replay.recordNextCheckpoint, 0);
  EXPECT_EQ(g_Course.countdown, kStartCountdownFrames);
  EXPECT_EQ(g_Course.nextCheckpoint, 1);
  EXPECT_EQ(g_Course.courseTime, 1);  // counted in the same frame; the countdown holds it at 0
  RunCourseCheckpoints(Vector3(0, 0, 5), false, regulation_);
  EXPECT_EQ(g_Course.courseTime, 2);
  RunCourseCheckpoints(Vector3(0, 0, 9), false, regulation_);
  EXPECT_EQ(g_Course.nextCheckpoint, 2);  // the last real checkpoint: the time stops
  const int time = g_Course.courseTime;
  RunCourseCheckpoints(Vector3(0, 0, 9), false, regulation_);
  EXPECT_EQ(g_Course.courseTime, time);
}

TEST_F(CourseProgressTest, ReplayStartsTheCountdownButKeepsTheRegulation) {
  EXPECT_FALSE(RunCourseCheckpoints(Vector3(0, 0, 0), true, regulation_));
  EXPECT_EQ(regulation_.air, 1);
  EXPECT_EQ(g_Course.countdown, kStartCountdownFrames);
  // A start checkpoint passed during a countdown only advances.
  g_Course.nextCheckpoint = 0;
  g_Course.countdown = 5;
  EXPECT_FALSE(RunCourseCheckpoints(Vector3(0, 0, 0), false, regulation_));
  EXPECT_EQ(g_Course.countdown, 5);
  EXPECT_EQ(g_Course.nextCheckpoint, 1);
  // Out-of-range progress from a file reads nothing outside the course.
  g_Course.nextCheckpoint = -4;
  EXPECT_FALSE(RunCourseCheckpoints(Vector3(), false, regulation_));
  EXPECT_EQ(g_Course.courseTime, -1);
  g_Course.currentCourse = 1000;
  EXPECT_FALSE(RunCourseCheckpoints(Vector3(), false, regulation_));
}

// The short course of the test data, driven on a flat land: the start checkpoint starts the countdown,
// which holds the car still, then the car is pushed through the other checkpoints and the course time
// stops at the last one.
TEST(CourseDrivenTest, ACourseDrivenThroughItsCheckpointsRecordsATime) {
  log_test::StartScene();
  g_World.ReleaseLand();
  step_scenes::AddFlatLand(g_World, 80, 1.0f, 0.0f);
  ASSERT_TRUE(LoadGameFile(model_test::DataPath("games/short_course.vtg")).has_value());
  ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.0f));
  g_Course.currentCourse = 1;
  g_Course.nextCheckpoint = 0;
  int viewTarget = 0;
  log_test::RunFrame({}, viewTarget);
  EXPECT_EQ(g_Course.nextCheckpoint, 1);
  EXPECT_EQ(g_Course.countdown, kStartCountdownFrames - 1);
  EXPECT_EQ(g_Regulation.ccd, 0);
  const float z = g_ModelTables.chips[0]->position.z;
  for (int f = 0; f < kStartCountdownFrames; ++f) {
    g_ModelTables.chips[0]->momentum.z += 500.0f;  // held still all the same
    log_test::RunFrame({}, viewTarget);
  }
  EXPECT_EQ(g_Course.countdown, 0);
  EXPECT_NEAR(g_ModelTables.chips[0]->position.z, z, 0.05f);
  int frames = 0;
  for (; frames < 600 && g_Course.nextCheckpoint < 3; ++frames) {
    for (int i = 0; i < g_World.chipCount; ++i) g_World.chips[i]->momentum.z += g_World.chips[i]->mass * 0.4f;
    log_test::RunFrame({}, viewTarget);
  }
  ASSERT_EQ(g_Course.nextCheckpoint, 3);
  EXPECT_GT(g_Course.courseTime, 10);
  const int time = g_Course.courseTime;
  for (int f = 0; f < 10; ++f) log_test::RunFrame({}, viewTarget);
  EXPECT_EQ(g_Course.courseTime, time);
}

TEST(StartCountdownTest, HoldsTheChipsAndTheTime) {
  log_test::StartScene();
  ASSERT_TRUE(log_test::PlaceModel(model_test::BasicModelPath(), 0.0f));
  g_ModelTables.chips[0]->momentum = Vector3(1, 2, 3);
  g_Course.countdown = 2;
  g_Course.courseTime = 9;
  RunStartCountdown(g_Course, g_World);
  EXPECT_EQ(g_ModelTables.chips[0]->momentum, Vector3());
  EXPECT_EQ(g_Course.countdown, 1);
  EXPECT_EQ(g_Course.courseTime, 0);
  g_Course.countdown = 0;
  g_ModelTables.chips[0]->momentum = Vector3(1, 2, 3);
  RunStartCountdown(g_Course, g_World);
  EXPECT_EQ(g_ModelTables.chips[0]->momentum, Vector3(1, 2, 3));
}

}  // namespace
