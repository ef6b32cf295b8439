// The control messages that PeerSession's peers exchange among themselves on the guaranteed control
// channel, apart from the application's messages: who may join, who is in the session, who left.
// Every reader is bounded by the message's size and by the limits below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/network/byte_io.h"

namespace peer_wire {

// The ENet connect data says what a new link is for.
constexpr std::uint32_t kJoinTag = 0x564A4E31;  // a player asks the host to join
constexpr std::uint32_t kPeerTag = 0x56504C31;  // an admitted player links to another player

// ENet channels.
constexpr std::uint8_t kControlChannel = 0;     // the messages below, guaranteed
constexpr std::uint8_t kUnguaranteedChannel = 1;  // application messages, may be lost
constexpr std::uint8_t kGuaranteedChannel = 2;    // application messages, resent until delivered
constexpr std::uint8_t kChannelCount = 3;

constexpr std::size_t kMaxPlayersListed = 255;

enum class Kind : std::uint8_t {
  kHello = 1,      // joiner -> host: program id, version, name
  kWelcome = 2,    // host -> joiner: its id, the host, the session name and the players with their tokens
  kRefuse = 3,     // host -> joiner: why not
  kJoined = 4,     // host -> each player: a new player, with the token it will show that player alone
  kLeft = 5,       // host -> players: a player left
  kPeerHello = 6,  // new player -> player: its id and token
};

enum class RefuseReason : std::uint8_t { kSessionFull = 1, kWrongProgram = 2 };

struct Hello {
  std::array<std::uint8_t, 16> guid{};
  std::uint16_t version = 0;
  std::string name;
};

struct ListedPlayer {
  std::uint32_t id = 0;
  std::string name;
  std::string address;  // "a.b.c.d:port", empty for the host (the joiner has reached it already)
  // What the joiner shows this player on its link; the host gave it to this player alone. 0 for the
  // host and the joiner itself.
  std::uint64_t token = 0;
};

struct Welcome {
  std::uint32_t yourId = 0;
  std::uint32_t hostId = 0;
  std::uint32_t nextId = 0;
  std::string sessionName;
  std::vector<ListedPlayer> players;  // ascending ids, the joiner included
};

struct Joined {
  std::uint32_t id = 0;
  std::uint32_t nextId = 0;
  std::uint64_t token = 0;
  std::string name;
  std::string address;
};

struct PeerHello {
  std::array<std::uint8_t, 16> guid{};
  std::uint16_t version = 0;
  std::uint32_t id = 0;
  std::uint64_t token = 0;
};

std::vector<std::uint8_t> Encode(const Hello& m);
std::vector<std::uint8_t> Encode(const Welcome& m);
std::vector<std::uint8_t> EncodeRefuse(RefuseReason reason);
std::vector<std::uint8_t> Encode(const Joined& m);
std::vector<std::uint8_t> EncodeLeft(std::uint32_t id);
std::vector<std::uint8_t> Encode(const PeerHello& m);

// The kind of a control message, or nothing for an empty one.
std::optional<Kind> KindOf(const std::uint8_t* data, std::size_t size);
// Each reads the whole message after its kind byte; false for a short, long or malformed one.
bool Decode(const std::uint8_t* data, std::size_t size, Hello& m);
bool Decode(const std::uint8_t* data, std::size_t size, Welcome& m);
bool DecodeRefuse(const std::uint8_t* data, std::size_t size, RefuseReason& reason);
bool Decode(const std::uint8_t* data, std::size_t size, Joined& m);
bool DecodeLeft(const std::uint8_t* data, std::size_t size, std::uint32_t& id);
bool Decode(const std::uint8_t* data, std::size_t size, PeerHello& m);

}  // namespace peer_wire
