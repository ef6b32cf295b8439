// Fuzz harness of the game file reader: any bytes load without reading past the text or the course
// tables, and every course keeps its count within the table with a terminating last entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/game_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxGameFileBytes) return 0;
  InitGameCourses();
  LoadGameText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int k = 1; k <= kMaxCourses; ++k) {
    const GameCourse& course = g_Course.gameCourses[k];
    if (course.count < 0 || course.count > kMaxCheckpoints) std::abort();
    if (course.count > 0 && !(course.centre[course.count - 1].x <= kCheckpointListEnd)) std::abort();
    if (course.name[kMaxCourseName] != '\0') std::abort();
  }
  return 0;
}
