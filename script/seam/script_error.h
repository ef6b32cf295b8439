// A script host's error: its code (0 none) and its message. The model's scripts (the model Lua host and
// the SCRIPT block) share g_Script.scriptError; the scenario host has g_Script.systemError.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct LuaHostError {
  static constexpr int kTextSize = 256;  // 255 characters and the NUL

  std::int32_t code = 0;
  std::array<char, kTextSize> text{};

  std::string_view Text() const { return text.data(); }
  // code := c, text := message cut to 255 characters.
  void Set(std::int32_t c, std::string_view message);
  void Clear() { Set(0, {}); }
};
