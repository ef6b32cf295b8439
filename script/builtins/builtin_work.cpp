/*
 * Measures a file in bytes for the per-byte work charges; an unreadable file counts as 0.
 */
#include "script/builtins/builtin_work.h"

#include <system_error>

std::int64_t BuiltinFileBytes(const std::filesystem::path& file) {
  std::error_code error;
  // This overload reports failure through error instead of throwing.
  const std::uintmax_t bytes = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(bytes);
}
