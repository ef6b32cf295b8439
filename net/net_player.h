// NetPlayer, the session's record of one player, and the rules for player names: the user's name, '#'
// and the player's colour as six hexadecimal digits RRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NetPlayer {
  std::int32_t refCount = 1;
  std::uint32_t id = 0;
  char name[28] = {};  // at most 27 bytes and the terminating zero
};

// The user name field's limit (31 bytes, colour suffix included) and the record's (27 bytes).
constexpr std::size_t kPlayerNameMax = 31;
constexpr std::size_t kNetPlayerNameMax = sizeof(NetPlayer::name) - 1;

// `name` cut to at most `maxBytes` bytes. A '#' colour suffix of seven bytes is kept whole and the
// user's part shortened instead, so that a long name keeps its colour; a cut never splits a UTF-8
// sequence.
std::string FitPlayerName(std::string_view name, std::size_t maxBytes);

// The user's part (before the last '#') and the colour 0xRRGGBB after it; white without a '#'.
// Hexadecimal digits are read as far as they go (at most 8), as a C "%x" conversion reads them, so a
// name with trailing text after its colour still keeps that colour.
struct SplitName {
  std::string name;
  std::uint32_t colour = 0xFFFFFF;
};
SplitName SplitPlayerName(std::string_view name);

// "name#RRGGBB" for the Color button, the user's part shortened so that the whole stays within
// kPlayerNameMax bytes.
std::string ColouredPlayerName(std::string_view userPart, std::uint32_t colour);
