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

// Bounds of what a file may hold; a file beyond them is refused like one that ends early.
inline constexpr std::size_t kMaxVteFileBytes = std::size_t{32} << 20;
inline constexpr int kMaxVteChips = 65536;
inline constexpr int kMaxVteDepth = 1024;
inline constexpr int kVteLinesPerChip = 33;

std::string WriteVteText(const ChipStat& root, std::int32_t chipNum);

enum class VteStatus { Ok, WrongTag, Unreadable };

struct VteModel {
  VteStatus status = VteStatus::Unreadable;
  ChipRef root;            // the core, set only when status is Ok
  std::int32_t chipNum = 0;  // the file's number plus one per chip read
};

// Reads a whole file's text. Nothing of a failed read is kept: the caller's model stays as it was.
VteModel ReadVteText(std::string_view text);

// Reads the file at path (at most kMaxVteFileBytes); Unreadable when it cannot be read.
VteModel ReadVteFile(const std::string& path);

}  // namespace vte
