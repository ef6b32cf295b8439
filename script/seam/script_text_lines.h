// The 25 message lines a script writes for the HUD (out, PRINT), one set for the model's scripts and one
// for the scenario. Every write is bounded: a line holds at most 255 characters.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct ScriptTextLines {
  static constexpr int kLineCount = 25;
  static constexpr int kLineSize = 256;  // 255 characters and the terminating NUL

  std::array<std::array<char, kLineSize>, kLineCount> lines{};

  // Line k as text; empty for k outside 0 to 24.
  std::string_view Line(int k) const;
  void ClearAll();
  // Empties line k; nothing for k outside 0 to 24.
  void Clear(int k);
  // Appends one value's text to line k: the text is first cut to 255 characters, and it is stored only
  // when the whole of it still fits in the line; otherwise the line stays as it was. Nothing for k
  // outside 0 to 24.
  void Append(int k, std::string_view text);
};

// A number as "%.2f" prints it (two decimals, "C" locale whatever the process's locale), without any
// length limit of its own; "nan", "-nan", "inf" and "-inf" for the values that have no digits.
std::string FormatScriptNumber(double value);
