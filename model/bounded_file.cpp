/*
 * Reads the file in 64 KiB chunks, stopping as soon as the text grows past the limit; a short read
 * ends the loop, and a read error then gives kCannotOpen.
 */
#include "model/bounded_file.h"

#include <cstdio>
#include <memory>

FileRead ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return FileRead::kCannotOpen;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, n);
    if (bytes.size() > limit) return FileRead::kTooLarge;
    if (n < sizeof buffer) return std::ferror(file.get()) == 0 ? FileRead::kOk : FileRead::kCannotOpen;
  }
}
