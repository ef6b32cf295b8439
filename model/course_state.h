// The courses of the loaded game file and the progress through the current one: one record the game
// file reader fills and the frame update advances. The program's one is g_Course.
#pragma once

#include <array>
#include <cstdint>

#include "base/vector3.h"

inline constexpr int kMaxCourses = 9;        // courses 1 to 9; record 0 stands for no course
inline constexpr int kMaxCheckpoints = 100;  // checkpoint lines per course, the terminating one included
inline constexpr int kMaxCourseName = 127;

struct GameCourse {
  std::array<char, kMaxCourseName + 1> name;  // NUL-terminated, as quoted in the file
  // The course's regulation settings in file order: Gravity, Air, wheel torque, Jet, Unbreakable, CCD,
  // Script (note: CCD before Script, the other way round from Regulation).
  std::array<std::uint8_t, 7> flags;
  std::array<float, 4> start;  // x, y, z and the heading in degrees
  std::array<Vector3, kMaxCheckpoints> centre;
  std::array<Vector3, kMaxCheckpoints> orientation;  // degrees about x, then y, then z
  std::array<float, kMaxCheckpoints> radius;
  std::int32_t count;  // checkpoint lines read, the terminating line included
};

struct CourseState {
  // Course k of the loaded game file is record k; all zero at program start.
  std::array<GameCourse, kMaxCourses + 1> gameCourses{};
  // The selected course, 0 for none.
  int currentCourse = 0;
  // Sum of the game file's bytes taken as signed 8-bit values, up to the first 0xFF; 0 when unread.
  int gameFileSum = 0;
  // Frames of the start countdown still to run; the chips are stopped before each world step meanwhile.
  int countdown = 0;
  // Frames since the start checkpoint was passed; -1 before that.
  int courseTime = -1;
  // Index of the checkpoint to pass next.
  int nextCheckpoint = 0;

  // Back to how the program starts: no courses loaded, none selected, no progress.
  void Reset();
};

extern CourseState g_Course;
