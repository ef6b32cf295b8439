// File names that files supply (a land named by a log or a game file) are plain names, resolved inside
// a folder the program chooses: never a path, never one that climbs out of that folder.
#pragma once

#include <string_view>

// Longest plain name accepted.
inline constexpr std::size_t kMaxPlainFileName = 255;

// True for a non-empty name of at most kMaxPlainFileName bytes without a folder separator ("/" or "\"),
// a drive colon or a NUL, and other than "." and "..".
bool IsPlainFileName(std::string_view name);
