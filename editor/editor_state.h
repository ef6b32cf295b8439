// What the editor's main window keeps: the model (its core), the selection, the chip numbers, the
// current tool, the clipboard chip and the export settings.
#pragma once

#include <cstdint>
#include <string>

#include "editor/chip_stat.h"

namespace vte {

// Tools of the palette; 0..7 (and the unreachable 9) add a chip of that type.
enum : int { kToolDelete = 10, kToolCopy = 12, kToolCut = 13, kToolPaste = 14 };

// Mesh names of the view: the core is 1, the four markers 2..5 (side = name - 2), chips 6 on.
inline constexpr std::int32_t kCoreNumber = 1;
inline constexpr std::int32_t kFirstMarkerNumber = 2;
inline constexpr std::int32_t kLastMarkerNumber = 5;

struct EditorState {
  ChipCounter chipNum;
  ChipRef mapStat;   // the core
  ChipRef nowFocus;  // the selected chip
  int mode = 0;
  ChipRef clipChip;  // null until something is copied or cut
  int codeStyle = 1;
  std::string exportPath;  // the last export's file, empty before the first
  std::string iniPath;     // the settings file

  // The start model: a core with number 1, selected.
  void Start() {
    mapStat = MakeChip(chipNum, kTypeCore);
    nowFocus = mapStat;
  }
};

}  // namespace vte
