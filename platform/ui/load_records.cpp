/*
 * Encodes and decodes load records. LoadRecordsForPath turns a path into an empty record, one
 * append record per two characters, and a load record. LoadPathAssembler reverses this: it gathers
 * bytes into 8-byte records, applies each one to its path, and yields the path at each load.
 */
#include "platform/ui/load_records.h"

LoadRecord EncodeLoadRecord(std::uint32_t command, std::uint32_t argument) {
  LoadRecord record{};
  for (int i = 0; i < 4; ++i) {
    // Little-endian: command 1 becomes the bytes 01 00 00 00.
    record[i] = static_cast<std::uint8_t>(command >> (8 * i));
    record[4 + i] = static_cast<std::uint8_t>(argument >> (8 * i));
  }
  return record;
}

std::vector<LoadRecord> LoadRecordsForPath(std::string_view path) {
  std::vector<LoadRecord> records;
  records.push_back(EncodeLoadRecord(kLoadEmpty, 0));
  for (std::size_t i = 0; i < path.size(); i += 2) {
    std::uint32_t pair = static_cast<std::uint8_t>(path[i]);
    // An odd last character leaves bits 8-15 zero, which ends the pair; for example, "abc" gives
    // the arguments 0x6261 and 0x63.
    if (i + 1 < path.size()) pair |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(path[i + 1])) << 8;
    records.push_back(EncodeLoadRecord(kLoadAppend, pair));
  }
  records.push_back(EncodeLoadRecord(kLoadRun, 0));
  return records;
}

void LoadPathAssembler::Append(char c) {
  if (overflow_) return;
  // With kLoadPathMax characters held, one more sets overflow_, and all later appends are ignored
  // until the next empty.
  if (path_.size() >= kLoadPathMax) {
    overflow_ = true;
    return;
  }
  path_.push_back(c);
}

std::optional<std::string> LoadPathAssembler::Feed(std::uint32_t command, std::uint32_t argument) {
  switch (command) {
    case kLoadEmpty:
      path_.clear();
      overflow_ = false;
      return std::nullopt;
    case kLoadAppend: {
      const char first = static_cast<char>(argument & 0xFF);
      const char second = static_cast<char>((argument >> 8) & 0xFF);
      // A zero first character ends the pair, so the second is dropped as well.
      if (first == '\0') return std::nullopt;
      Append(first);
      if (second != '\0') Append(second);
      return std::nullopt;
    }
    case kLoadRun:
      if (overflow_ || path_.empty()) return std::nullopt;
      // The path is kept after a load, so a second load record yields it again.
      return path_;
    default: return std::nullopt;
  }
}

std::vector<std::string> LoadPathAssembler::FeedBytes(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> loads;
  for (std::uint8_t byte : bytes) {
    partial_.push_back(byte);
    if (partial_.size() < kLoadRecordSize) continue;
    std::uint32_t command = 0, argument = 0;
    for (int i = 0; i < 4; ++i) {
      command |= static_cast<std::uint32_t>(partial_[i]) << (8 * i);
      argument |= static_cast<std::uint32_t>(partial_[4 + i]) << (8 * i);
    }
    partial_.clear();
    if (auto path = Feed(command, argument)) loads.push_back(std::move(*path));
  }
  return loads;
}
