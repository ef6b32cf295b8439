// Reading a whole outside file with a bound on its size: the model, log and game readers share it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

enum class FileRead { kOk, kCannotOpen, kTooLarge };

// The whole file in binary into `bytes`; a file larger than `limit` is read no further than just past
// it and gives kTooLarge.
FileRead ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& bytes);
