// The frame update's course checkpoints and start countdown.
#include "model/course_progress.h"

#include "model/game_file.h"
#include "model/log_replay.h"
#include "physics/regulation.h"
#include "physics/world.h"

namespace {

// The course lists its flags G A T J U C S; the regulation holds G A T J U S C.
void ApplyCourseFlags(const GameCourse& course, Regulation& regulation) {
  regulation.gravity = course.flags[0];
  regulation.air = course.flags[1];
  regulation.wheelTorque = course.flags[2];
  regulation.jet = course.flags[3];
  regulation.unbreakable = course.flags[4];
  regulation.ccd = course.flags[5];
  regulation.script = course.flags[6];
}

}  // namespace

bool RunCourseCheckpoints(const Vector3& corePosition, bool replayRunning, Regulation& regulation) {
  if (g_Course.currentCourse < 0 || g_Course.currentCourse > kMaxCourses) return false;
  const GameCourse& course = g_Course.gameCourses[g_Course.currentCourse];
  // The table holds at most kMaxCheckpoints entries whatever count says.
  const int count = course.count < kMaxCheckpoints ? course.count : kMaxCheckpoints;
  bool regulationChanged = false;
  const int k = g_Course.nextCheckpoint;
  if (k < count) {
    if (k < 0) {
      g_Course.courseTime = -1;
      return false;
    }
    const Vector3 d = course.centre[k] - corePosition;
    if (d.Length() < course.radius[k]) {
      if (k == 0 && g_Course.countdown <= 0) {
        if (!replayRunning) {
          ApplyCourseFlags(course, regulation);
          regulationChanged = true;
          g_Replay.recordNextCheckpoint = 0;
        }
        g_Course.courseTime = 0;
        g_Course.countdown = kStartCountdownFrames;
      }
      g_Course.nextCheckpoint = k + 1;
    }
  }
  if (g_Course.nextCheckpoint <= 0) {
    g_Course.courseTime = -1;
  } else if (g_Course.nextCheckpoint < count - 1) {
    ++g_Course.courseTime;
  }
  return regulationChanged;
}

void RunStartCountdown(CourseState& course, World& world) {
  if (course.countdown <= 0) return;
  StopAllChips(world);
  --course.countdown;
  course.courseTime = 0;
}
