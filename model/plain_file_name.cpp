/*
 * Accepts a supplied file name only when it is a single name and never a path.
 */
#include "model/plain_file_name.h"

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxPlainFileName || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}
