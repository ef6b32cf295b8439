// The editor's own model file (".vte"): the tag, the last chip number given, then the whole chip tree
// in pre-order, 33 lines per chip, deleted chips and numbers included, lines ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/chip_stat.h"

namespace vte {

inline constexpr const char* kFileTag = "3D0.1";
inline constexpr const char* kWrongVersionMessage = "ファイルのバージョンが違います";

// The first line of the box of a file that is not read; the line of the file and the reason follow.
inline constexpr const char* kVteRefusedMessage = "ファイルを読み込めません。";

// Bounds of what a file may hold; a file beyond them is refused like one that ends early.
inline constexpr std::size_t kMaxVteFileBytes = std::size_t{32} << 20;
inline constexpr int kMaxVteChips = 65536;
inline constexpr int kMaxVteDepth = 1024;
inline constexpr int kVteLinesPerChip = 33;

std::string WriteVteText(const ChipStat& root, std::int32_t chipNum);

enum class VteStatus { Ok, WrongTag, Unreadable };

// Why a file was not read (status Unreadable).
enum class VteRefusal {
  None,
  CannotOpen,       // the file cannot be opened or read
  TooLarge,         // more than kMaxVteFileBytes
  EndsEarly,        // the file ends before the last chip's last line
  BadNumber,        // a count or a number that does not fit its field
  TooManyChildren,  // a chip with more children than an Integer counts, or than the file may hold
  TooManyChips,     // more than kMaxVteChips chips
  TooDeep,          // chips nested deeper than kMaxVteDepth
  BadChip,          // a live chip without a side or with a negative number
};

struct VteModel {
  VteStatus status = VteStatus::Unreadable;
  VteRefusal refusal = VteRefusal::CannotOpen;  // set when status is Unreadable
  int line = 0;              // the file's line where reading stopped; 0 for the whole file
  ChipRef root;              // the core, set only when status is Ok
  std::int32_t chipNum = 0;  // the file's number plus one per chip read
};

// Reads a whole file's text. Nothing of a failed read is kept: the caller's model stays as it was.
VteModel ReadVteText(std::string_view text);

// Reads the file at path (at most kMaxVteFileBytes); Unreadable when it cannot be read.
VteModel ReadVteFile(const std::string& path);

// The message box's text for a file that was not read: the wrong-version message for a wrong tag,
// otherwise why it was refused and, when it is about one place, the line.
std::string VteRefusalText(const VteModel& model);

}  // namespace vte
