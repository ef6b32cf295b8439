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
  if (g_CurrentCourse < 0 || g_CurrentCourse > kMaxCourses) return false;
  const GameCourse& course = g_GameCourses[g_CurrentCourse];
  // The table holds at most kMaxCheckpoints entries whatever count says.
  const int count = course.count < kMaxCheckpoints ? course.count : kMaxCheckpoints;
  bool regulationChanged = false;
  const int k = g_NextCheckpoint;
  if (k < count) {
    if (k < 0) {
      g_CourseTime = -1;
      return false;
    }
    const Vector3 d = course.centre[k] - corePosition;
    if (d.Length() < course.radius[k]) {
      if (k == 0 && g_Countdown <= 0) {
        if (!replayRunning) {
          ApplyCourseFlags(course, regulation);
          regulationChanged = true;
          g_RecordNextCheckpoint = 0;
        }
        g_CourseTime = 0;
        g_Countdown = kStartCountdownFrames;
      }
      g_NextCheckpoint = k + 1;
    }
  }
  if (g_NextCheckpoint <= 0) {
    g_CourseTime = -1;
  } else if (g_NextCheckpoint < count - 1) {
    ++g_CourseTime;
  }
  return regulationChanged;
}

void RunStartCountdown(World& world) {
  if (g_Countdown <= 0) return;
  StopAllChips(world);
  --g_Countdown;
  g_CourseTime = 0;
}
