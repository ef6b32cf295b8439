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

#include "model/course_state.h"

inline constexpr float kCheckpointListEnd = -9999.0f;  // a centre x at or below it ends the list
// Largest game file read; a larger one is treated as one that cannot be read.
inline constexpr std::size_t kMaxGameFileBytes = std::size_t{1} << 20;

// Reads a game file into courses 1, 2, ... and sets the course time to 0. Returns the land's file name,
// or nothing when the file cannot be opened (then only g_Course.gameFileSum changes, to 0) or when the land
// named is not a plain file name (the courses still load). A file without the closing "END", with more
// than nine courses or more checkpoint lines than a course holds, or without a list's terminating line
// loads what fits; a list cut short by the end of the file gets its terminating entry added.
std::optional<std::string> LoadGameFile(const std::filesystem::path& path);

// The same for the bytes of a game file in memory.
std::optional<std::string> LoadGameText(std::string_view bytes);

// Every course record and the current course back to zero (program start).
void InitGameCourses();
