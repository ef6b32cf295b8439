// Opening and reading outside files: only regular files are read, opening never waits (a FIFO, a
// folder or a device is refused at once), and a whole-file read stops just past a size bound. Every
// reader of outside files (models, logs, games, scenarios, lands, textures, editor files) opens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class FileRead { kOk, kCannotOpen, kTooLarge };

// A read-only descriptor (close-on-exec) of the regular file at `path`, or -1 when there is none, it
// cannot be opened or it is not a regular file. A link at the name is followed: the user may open a
// file through one. Never blocks on a FIFO or device.
int OpenRegularFile(const std::filesystem::path& path);

// The whole file in binary into `bytes`; a file larger than `limit` is read no further than just past
// it and gives kTooLarge. What is not a regular file gives kCannotOpen.
FileRead ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& bytes);
FileRead ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes);
