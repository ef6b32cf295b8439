// The game file reader.
#include "model/game_file.h"

#include "base/bounded_file.h"

#include <cstdio>
#include <memory>

#include "model/course_progress.h"
#include "model/plain_file_name.h"
#include "model/text_scanner.h"

namespace {

int ByteSum(std::string_view bytes) {
  int sum = 0;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) == 0xFF) break;
    sum += static_cast<std::int8_t>(c);
  }
  return sum;
}

// "%f,%f,...": reads up to count values separated by commas; stops at the first that fails, leaving
// it and the rest unchanged. Returns the number read.
int ReadCommaFloats(TextScanner& scan, float* const* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !scan.Literal(',')) return i;
    if (!scan.Float(*values[i])) return i;
  }
  return count;
}

void ReadCourseBody(TextScanner& scan, GameCourse& course) {
  float* const start[4] = {&course.start[0], &course.start[1], &course.start[2], &course.start[3]};
  ReadCommaFloats(scan, start, 4);
  // Seven flags, any non-zero value on, and an eighth read and ignored.
  for (int i = 0; i < 8; ++i) {
    if (i > 0 && !scan.Literal(',')) break;
    int value = 0;
    if (!scan.Int(value)) break;
    if (i < 7) course.flags[i] = value != 0 ? 1 : 0;
  }
  float ignored = 0.0f;
  scan.Float(ignored);
  int n = 0;
  while (n < kMaxCheckpoints) {
    Vector3& c = course.centre[n];
    Vector3& o = course.orientation[n];
    float* const values[7] = {&c.x, &c.y, &c.z, &o.x, &o.y, &o.z, &course.radius[n]};
    if (ReadCommaFloats(scan, values, 7) == 0) {
      // No further line (end of file or text that is no number): the list ends here, with the
      // terminating entry the file left out, so that its last checkpoint still counts.
      c = Vector3(kCheckpointListEnd - 1.0f, 0.0f, 0.0f);
      o = Vector3(0.0f, 0.0f, 0.0f);
      course.radius[n] = 0.0f;
      ++n;
      break;
    }
    ++n;
    if (c.x <= kCheckpointListEnd) break;
  }
  // A full table without a terminating line: its last entry becomes the terminating one.
  if (n == kMaxCheckpoints && course.centre[n - 1].x > kCheckpointListEnd)
    course.centre[n - 1].x = kCheckpointListEnd - 1.0f;
  course.count = n;
}

}  // namespace

std::optional<std::string> LoadGameFile(const std::filesystem::path& path) {
  g_Course.gameFileSum = 0;
  std::string text;
  const std::optional<std::string> bytes =
      ReadFileBounded(path, kMaxGameFileBytes, text) == FileRead::kOk ? std::optional(std::move(text)) : std::nullopt;
  if (!bytes) return std::nullopt;
  return LoadGameText(*bytes);
}

std::optional<std::string> LoadGameText(std::string_view bytes) {
  g_Course.gameFileSum = ByteSum(bytes);
  TextScanner scan(bytes);
  std::string word;
  float version = 0.0f;
  scan.Word(word, kMaxPlainFileName);  // title
  scan.Float(version);
  std::string land;
  scan.Word(land, kMaxPlainFileName + 1);

  for (int k = 1;; ++k) {
    if (!scan.SkipPast('"')) break;  // no closing "END": the courses end with the file
    std::string name;
    const bool closed = scan.ReadUntil('"', name, kMaxCourseName);
    if (name == "END" || !closed) break;
    if (k > kMaxCourses) break;  // the table is full: further courses are not read
    GameCourse& course = g_Course.gameCourses[k];
    course.name.fill('\0');
    name.copy(course.name.data(), kMaxCourseName);
    ReadCourseBody(scan, course);
  }
  g_Course.courseTime = 0;
  if (!IsPlainFileName(land)) return std::nullopt;
  return land;
}

void InitGameCourses() {
  g_Course.gameCourses = {};
  g_Course.currentCourse = 0;
}
