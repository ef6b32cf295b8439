// The course record.
#include "model/course_state.h"

constinit CourseState g_Course;

void CourseState::Reset() {
  gameCourses = {};
  currentCourse = 0;
  gameFileSum = 0;
  countdown = 0;
  // -1 marks the start checkpoint as not yet passed.
  courseTime = -1;
  nextCheckpoint = 0;
}
