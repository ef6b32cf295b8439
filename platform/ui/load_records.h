// The records of the load channel, by which another program of the user asks the simulator to load a
// model: 8 bytes each, a u32 command and a u32 argument, little-endian. Command 0 empties the path,
// 1 appends the character in bits 0-7 of the argument and then the one in bits 8-15 (a zero character
// ends the pair), 2 loads the path. Other commands do nothing. No Qt here: the sender tool uses it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kLoadRecordSize = 8;
inline constexpr std::size_t kLoadPathMax = 255;  // characters of a path
inline constexpr std::uint32_t kLoadEmpty = 0;
inline constexpr std::uint32_t kLoadAppend = 1;
inline constexpr std::uint32_t kLoadRun = 2;
// The socket's file name in the user's runtime folder.
inline constexpr std::string_view kLoadSocketName = "vantor-load";

using LoadRecord = std::array<std::uint8_t, kLoadRecordSize>;

LoadRecord EncodeLoadRecord(std::uint32_t command, std::uint32_t argument);
// The records that send `path`: empty, the characters two by two, load.
std::vector<LoadRecord> LoadRecordsForPath(std::string_view path);

// Builds the path from the records of one sender. A path that grows past kLoadPathMax characters is
// refused as a whole: its load does nothing, until the next empty starts a new one.
class LoadPathAssembler {
 public:
  // The path to load when the record asks for a load of a sound path; nothing otherwise.
  std::optional<std::string> Feed(std::uint32_t command, std::uint32_t argument);
  // Feeds whole records from a byte stream; a partial record waits for its remaining bytes.
  std::vector<std::string> FeedBytes(std::span<const std::uint8_t> bytes);

  const std::string& Path() const { return path_; }
  bool Overflowed() const { return overflow_; }

 private:
  void Append(char c);

  std::string path_;
  bool overflow_ = false;
  std::vector<std::uint8_t> partial_;
};
