/*
 * Sets a host error's code and its message, copying at most 255 bytes and always ending the text
 * with a NUL.
 */
#include "script/seam/script_error.h"

#include <algorithm>
#include <cstring>

void LuaHostError::Set(std::int32_t c, std::string_view message) {
  code = c;
  const std::size_t n = std::min(message.size(), static_cast<std::size_t>(kTextSize - 1));
  if (n > 0) std::memcpy(text.data(), message.data(), n);
  text[n] = '\0';
}
