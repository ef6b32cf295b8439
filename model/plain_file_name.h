// File names that files and scripts supply (a land named by a log or a game file, a scenario's file
// names) are plain names, resolved inside a folder the program chooses: never a path, never one that
// climbs out of that folder.
#pragma once

#include <cstddef>
#include <string_view>

// Longest plain name accepted, in bytes (the file system's limit for one name).
inline constexpr std::size_t kMaxPlainFileName = 255;

// True for a non-empty name of at most kMaxPlainFileName bytes without a folder separator ("/" or "\")
// or a NUL, and other than "." and "..". A ':' is an ordinary character of a name here (it names no
// drive), so every land name the program itself writes into a log reads back.
bool IsPlainFileName(std::string_view name);
