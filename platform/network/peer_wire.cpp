// Encoding and bounded decoding of PeerSession's control messages.
#include "platform/network/peer_wire.h"

namespace peer_wire {
namespace {

// Every control message begins with its kind byte, which KindOf reads back and each decoder checks
// first.
ByteWriter Start(Kind kind) {
  ByteWriter w;
  w.U8(static_cast<std::uint8_t>(kind));
  return w;
}

// A reader positioned after the kind byte when it is `kind`.
bool Open(const std::uint8_t* data, std::size_t size, Kind kind, ByteReader& r) {
  // Reads the first byte through r, so r must be built over the same data and size; on success the
  // decoder goes on right after the kind.
  std::uint8_t k = 0;
  return r.U8(k) && k == static_cast<std::uint8_t>(kind) && data != nullptr && size > 0;
}

}  // namespace

// The kind, the 16 guid bytes, the version and then the name, the order Decode(Hello) reads them
// back in.
std::vector<std::uint8_t> Encode(const Hello& m) {
  ByteWriter w = Start(Kind::kHello);
  w.Bytes(m.guid.data(), m.guid.size());
  w.U16(m.version);
  w.ShortText(m.name);
  return w.Data();
}

std::vector<std::uint8_t> Encode(const Welcome& m) {
  ByteWriter w = Start(Kind::kWelcome);
  w.U32(m.yourId);
  w.U32(m.hostId);
  w.U32(m.nextId);
  w.ShortText(m.sessionName);
  // The count goes out as one byte, so at most kMaxPlayersListed (255) players are written: of 300
  // listed, the first 255 go out and the rest are left out.
  const std::size_t count = m.players.size() < kMaxPlayersListed ? m.players.size() : kMaxPlayersListed;
  w.U8(static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    w.U32(m.players[i].id);
    w.ShortText(m.players[i].name);
    w.ShortText(m.players[i].address);
    w.U64(m.players[i].token);
  }
  return w.Data();
}

std::vector<std::uint8_t> EncodeRefuse(RefuseReason reason) {
  ByteWriter w = Start(Kind::kRefuse);
  w.U8(static_cast<std::uint8_t>(reason));
  return w.Data();
}

std::vector<std::uint8_t> Encode(const Joined& m) {
  ByteWriter w = Start(Kind::kJoined);
  w.U32(m.id);
  w.U32(m.nextId);
  w.U64(m.token);
  w.ShortText(m.name);
  w.ShortText(m.address);
  return w.Data();
}

std::vector<std::uint8_t> EncodeLeft(std::uint32_t id) {
  ByteWriter w = Start(Kind::kLeft);
  w.U32(id);
  return w.Data();
}

std::vector<std::uint8_t> Encode(const PeerHello& m) {
  ByteWriter w = Start(Kind::kPeerHello);
  w.Bytes(m.guid.data(), m.guid.size());
  w.U16(m.version);
  w.U32(m.id);
  w.U64(m.token);
  return w.Data();
}

// Only the first byte is looked at, so any value comes back as a Kind, known or not; only the
// decoders below reject a message of another kind.
std::optional<Kind> KindOf(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return std::nullopt;
  return static_cast<Kind>(data[0]);
}

// Fails at the first field that runs past size, and also when bytes remain after the name, so a
// message decodes only at its exact length.
bool Decode(const std::uint8_t* data, std::size_t size, Hello& m) {
  ByteReader r(data, size);
  return Open(data, size, Kind::kHello, r) && r.Bytes(m.guid.data(), m.guid.size()) && r.U16(m.version) &&
         r.ShortText(m.name) && r.Remaining() == 0;
}

bool Decode(const std::uint8_t* data, std::size_t size, Welcome& m) {
  ByteReader r(data, size);
  std::uint8_t count = 0;
  if (!(Open(data, size, Kind::kWelcome, r) && r.U32(m.yourId) && r.U32(m.hostId) && r.U32(m.nextId) &&
        r.ShortText(m.sessionName) && r.U8(count)))
    return false;
  // Cleared only once the header has decoded; a failure partway through the list leaves m.players
  // with the players read so far.
  m.players.clear();
  // The count is the sender's; each entry is read through r, so a count larger than the entries
  // present fails instead of reading past the data.
  for (std::uint8_t i = 0; i < count; ++i) {
    ListedPlayer p;
    if (!(r.U32(p.id) && r.ShortText(p.name) && r.ShortText(p.address) && r.U64(p.token))) return false;
    m.players.push_back(std::move(p));
  }
  return r.Remaining() == 0;
}

bool DecodeRefuse(const std::uint8_t* data, std::size_t size, RefuseReason& reason) {
  ByteReader r(data, size);
  std::uint8_t value = 0;
  if (!(Open(data, size, Kind::kRefuse, r) && r.U8(value) && r.Remaining() == 0)) return false;
  // The reason is written only once the whole message has decoded, while the other decoders may
  // fill m partly before failing.
  reason = static_cast<RefuseReason>(value);
  return true;
}

bool Decode(const std::uint8_t* data, std::size_t size, Joined& m) {
  ByteReader r(data, size);
  return Open(data, size, Kind::kJoined, r) && r.U32(m.id) && r.U32(m.nextId) && r.U64(m.token) &&
         r.ShortText(m.name) && r.ShortText(m.address) && r.Remaining() == 0;
}

bool DecodeLeft(const std::uint8_t* data, std::size_t size, std::uint32_t& id) {
  ByteReader r(data, size);
  return Open(data, size, Kind::kLeft, r) && r.U32(id) && r.Remaining() == 0;
}

bool Decode(const std::uint8_t* data, std::size_t size, PeerHello& m) {
  ByteReader r(data, size);
  return Open(data, size, Kind::kPeerHello, r) && r.Bytes(m.guid.data(), m.guid.size()) &&
         r.U16(m.version) && r.U32(m.id) && r.U64(m.token) && r.Remaining() == 0;
}

}  // namespace peer_wire
