// The export of the edited chip tree as the simulator's model text: Val, Key, Body and an empty
// Script block, in one of the two brace styles. A chip's variables are named by its number: "a" and
// Num for its angle, "p" and Num for its power.
#pragma once

#include <string>

#include "editor/chip_stat.h"

namespace vte {

inline constexpr int kCodeStyleSameLine = 1;  // "Val{"
inline constexpr int kCodeStyleOwnLine = 2;   // "Val", then "{"

// The simulator's model holds at most this many chips; a wheel is two of them (hub and wheel).
inline constexpr int kSimulatorModelChips = 511;

inline constexpr const char* kTooManyChipsMessage =
    "チップ数が512を越えています。モデルが正常に読みこまれない可能性があります。";

struct ExportedModel {
  std::string text;  // lines end with CR LF
  int chipSum = 0;   // chips the simulator makes of the Body block
  bool TooManyChips() const { return chipSum > kSimulatorModelChips; }
};

// The model text of the tree under root (the core). A style other than 2 writes style 1.
ExportedModel ExportModel(const ChipStat& root, int codeStyle);

// Writes the text to path, replacing the file; false when it cannot be written.
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace vte
