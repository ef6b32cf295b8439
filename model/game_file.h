// Game files (".vtg"): a land and up to nine courses, each with a start pose, the regulation settings
// that apply while it is driven and a row of checkpoints. The frame update follows the progress through
// the current course (course_progress.h); the drawing shows the checkpoints.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/vector3.h"

inline constexpr int kMaxCourses = 9;        // courses 1 to 9; record 0 stands for no course
inline constexpr int kMaxCheckpoints = 100;  // checkpoint lines per course, the terminating one included
inline constexpr int kMaxCourseName = 127;
inline constexpr float kCheckpointListEnd = -9999.0f;  // a centre x at or below it ends the list
// Largest game file read; a larger one is treated as one that cannot be read.
inline constexpr std::size_t kMaxGameFileBytes = std::size_t{1} << 20;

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

// Course k of the loaded game file is record k; all zero at program start.
extern std::array<GameCourse, kMaxCourses + 1> g_GameCourses;
// The selected course, 0 for none.
extern int g_CurrentCourse;
// Sum of the game file's bytes taken as signed 8-bit values, up to the first 0xFF; 0 when unread.
extern int g_GameFileSum;

// Reads a game file into courses 1, 2, ... and sets the course time to 0. Returns the land's file name,
// or nothing when the file cannot be opened (then only g_GameFileSum changes, to 0) or when the land
// named is not a plain file name (the courses still load). A file without the closing "END", with more
// than nine courses or more checkpoint lines than a course holds, or without a list's terminating line
// loads what fits; a list cut short by the end of the file gets its terminating entry added.
std::optional<std::string> LoadGameFile(const std::filesystem::path& path);

// The same for the bytes of a game file in memory.
std::optional<std::string> LoadGameText(std::string_view bytes);

// Every course record and the current course back to zero (program start).
void InitGameCourses();
