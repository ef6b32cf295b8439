// The seal of a host's datagrams: the keys of each link, the cookies, and the send path that every
// ENet host of the program goes through.
#include "platform/network/datagram_seal.h"

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <vector>

#include "platform/network/datagram_screen.h"
#include "platform/network/seal_wire.h"
#include "platform/time/clock.h"

namespace {

using seal_wire::Form;
using seal_wire::Trailer;

constexpr std::uint32_t kCookieWindowMs = 8000;  // a cookie is taken in its window and the next
constexpr std::size_t kMaxDatagram = ENET_PROTOCOL_MAXIMUM_MTU;
constexpr std::size_t kMaxRemotes = 256;  // per socket: links set up and requests being answered

enum class Role : std::uint8_t {
  kRequester,  // we asked for the link
  kAcceptor,   // the other end asked, with a valid cookie
};

// One remote end (address and port) of a socket.
struct Remote {
  Role role = Role::kRequester;
  std::uint32_t connectId = 0;  // the connection request the keys belong to
  bool keyed = false;           // both keys known (an acceptor's are from the start)
  bool confirmed = false;       // acceptor: a sealed datagram of the requester has checked
  seal_wire::PublicKey remoteKey{};
  seal_wire::LinkKeys keys;
  std::uint64_t sent = 0;  // the counter of the last datagram sent
  seal_wire::ReplayWindow received;
  // Requester: the cookies given to us (the latest and the one before) and the last connection request,
  // sent again at once with a new cookie.
  bool haveCookie = false;
  seal_wire::Cookie cookie{};
  seal_wire::Cookie previousCookie{};
  std::vector<std::uint8_t> lastRequest;
};

struct SocketSeal {
  Clock* clock = nullptr;
  seal_wire::KeyPair keyPair;
  seal_wire::Key cookieSecret{};
  std::map<std::uint64_t, Remote> remotes;
};

std::uint64_t RemoteKey(const ENetAddress& a) { return (static_cast<std::uint64_t>(a.host) << 16) | a.port; }

// The sockets that hosts attached, by descriptor. ENet's send call carries nothing else to find them
// by; one lock guards the table and every socket's state (each is used by the thread that services its
// host, so it is never held for long).
struct Registry {
  std::mutex mutex;
  std::map<ENetSocket, std::unique_ptr<SocketSeal>> sockets;

  SocketSeal* Find(ENetSocket socket) {
    auto it = sockets.find(socket);
    return it == sockets.end() ? nullptr : it->second.get();
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// What ENet's own send does on Unix, for the datagrams as they leave.
int RawSend(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, std::size_t bufferCount) {
  msghdr header{};
  sockaddr_in to{};
  if (address != nullptr) {
    to.sin_family = AF_INET;
    to.sin_port = ENET_HOST_TO_NET_16(address->port);
    to.sin_addr.s_addr = address->host;
    header.msg_name = &to;
    header.msg_namelen = sizeof to;
  }
  header.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  header.msg_iovlen = bufferCount;
  const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
  if (sent == -1) return errno == EWOULDBLOCK ? 0 : -1;
  return static_cast<int>(sent);
}
static_assert(sizeof(ENetBuffer) == sizeof(iovec));

int RawSendBytes(ENetSocket socket, const ENetAddress& address, const std::uint8_t* data, std::size_t size) {
  ENetBuffer buffer{const_cast<std::uint8_t*>(data), size};
  return RawSend(socket, &address, &buffer, 1);
}

std::size_t AppendHello(const SocketSeal& seal, const Remote& r, std::uint8_t* out) {
  Trailer t;
  t.form = Form::kHello;
  t.publicKey = seal.keyPair.publicKey;
  if (r.haveCookie) t.cookie = r.cookie;
  return seal_wire::WriteTrailer(t, out);
}

// Puts the trailer behind the `size` bytes of `datagram` for `to`; returns the length to send, 0 for a
// datagram that no end with a seal would take (a link that has no keys yet).
std::size_t Seal(SocketSeal& seal, const ENetAddress& to, std::uint8_t* datagram, std::size_t size) {
  const std::uint64_t key = RemoteKey(to);
  auto it = seal.remotes.find(key);
  const DatagramClaim claim = ClassifyDatagram(datagram, size);
  if (claim.kind == DatagramKind::kConnectRequest &&
      (it == seal.remotes.end() || it->second.role != Role::kRequester || it->second.connectId != claim.connectId)) {
    if (it == seal.remotes.end() && seal.remotes.size() >= kMaxRemotes) return 0;
    Remote fresh;
    fresh.connectId = claim.connectId;
    it = seal.remotes.insert_or_assign(key, std::move(fresh)).first;
  }
  if (it == seal.remotes.end()) return 0;
  Remote& r = it->second;
  if (!r.keyed) {
    if (claim.kind != DatagramKind::kConnectRequest) return 0;
    r.lastRequest.assign(datagram, datagram + size);
    return size + AppendHello(seal, r, datagram + size);
  }
  Trailer t;
  t.form = r.role == Role::kAcceptor && !r.confirmed ? Form::kAccept : Form::kSealed;
  t.publicKey = seal.keyPair.publicKey;
  t.counter = ++r.sent;
  t.tag = seal_wire::MakeTag(r.keys.send, t.counter, datagram, size);
  return size + seal_wire::WriteTrailer(t, datagram + size);
}

// The size of the protocol header that begins `data` (at least two bytes long).
std::size_t HeaderSize(const std::uint8_t* data) {
  enet_uint16 field = 0;
  std::memcpy(&field, data, sizeof field);
  return (ENET_NET_TO_HOST_16(field) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                                  : offsetof(ENetProtocolHeader, sentTime);
}

// A connection request and nothing else: all that may come before a link has its keys.
bool OnlyARequest(const std::uint8_t* data, std::size_t size, DatagramClaim& claim) {
  claim = ClassifyDatagram(data, size);
  return claim.kind == DatagramKind::kConnectRequest && size == HeaderSize(data) + sizeof(ENetProtocolConnect);
}

bool Checks(const seal_wire::Key& key, const Trailer& t, const std::uint8_t* data) {
  return seal_wire::TagMatches(seal_wire::MakeTag(key, t.counter, data, t.payloadSize), t.tag);
}

Opened Pass(ENetHost* host, const Trailer& t) {
  host->receivedDataLength = t.payloadSize;
  return Opened::kPass;
}

// A challenge from an end we asked for a link: keep its cookie and ask again at once with it.
Opened TakeChallenge(ENetHost* host, const SocketSeal& seal, Remote* r, const Trailer& t) {
  if (r == nullptr || r->role != Role::kRequester || r->keyed || r->lastRequest.empty()) return Opened::kDropped;
  if (r->haveCookie && r->cookie == t.cookie) return Opened::kAnswered;
  if (r->haveCookie) r->previousCookie = r->cookie;
  r->cookie = t.cookie;
  r->haveCookie = true;
  std::uint8_t datagram[kMaxDatagram + seal_wire::kMaxTrailer];
  const std::size_t size = std::min(r->lastRequest.size(), kMaxDatagram);
  std::memcpy(datagram, r->lastRequest.data(), size);
  RawSendBytes(host->socket, host->receivedAddress, datagram, size + AppendHello(seal, *r, datagram + size));
  return Opened::kAnswered;
}

// A connection request: with a valid cookie it sets up the keys of a new link; without one it gets a
// cookie and leaves nothing behind.
Opened TakeHello(ENetHost* host, SocketSeal& seal, Remote* r, const Trailer& t) {
  DatagramClaim claim;
  if (!OnlyARequest(host->receivedData, t.payloadSize, claim)) return Opened::kDropped;
  if (r != nullptr && r->role == Role::kAcceptor && r->connectId == claim.connectId && r->remoteKey == t.publicKey)
    return Pass(host, t);  // the same request again: ENet answers it again
  const ENetAddress& from = host->receivedAddress;
  const std::uint32_t window = seal.clock->Milliseconds() / kCookieWindowMs;
  const seal_wire::Cookie now = seal_wire::MakeCookie(seal.cookieSecret, from.host, from.port, window);
  if (t.cookie != now && t.cookie != seal_wire::MakeCookie(seal.cookieSecret, from.host, from.port, window - 1)) {
    Trailer challenge;
    challenge.form = Form::kChallenge;
    challenge.cookie = now;
    std::uint8_t bytes[seal_wire::kMaxTrailer];
    RawSendBytes(host->socket, from, bytes, seal_wire::WriteTrailer(challenge, bytes));
    return Opened::kAnswered;
  }
  if (r == nullptr && seal.remotes.size() >= kMaxRemotes) return Opened::kDropped;
  Remote fresh;
  fresh.role = Role::kAcceptor;
  fresh.connectId = claim.connectId;
  fresh.keyed = true;
  fresh.remoteKey = t.publicKey;
  if (!seal_wire::DeriveLinkKeys(false, seal.keyPair, t.publicKey, t.cookie, fresh.keys)) return Opened::kDropped;
  seal.remotes.insert_or_assign(RemoteKey(from), std::move(fresh));
  return Pass(host, t);
}

// The accepting end's answer: its public key, under keys that need the cookie we were given.
Opened TakeAccept(ENetHost* host, SocketSeal& seal, Remote* r, const Trailer& t) {
  if (r == nullptr || r->role != Role::kRequester || !r->haveCookie || !r->received.Fresh(t.counter))
    return Opened::kDropped;
  if (r->keyed && r->remoteKey == t.publicKey) {
    if (!Checks(r->keys.receive, t, host->receivedData)) return Opened::kDropped;
  } else {
    seal_wire::LinkKeys keys;
    bool found = false;
    for (const seal_wire::Cookie* cookie : {&r->cookie, &r->previousCookie}) {
      if (!seal_wire::DeriveLinkKeys(true, seal.keyPair, t.publicKey, *cookie, keys)) return Opened::kDropped;
      if ((found = Checks(keys.receive, t, host->receivedData))) break;
    }
    if (!found) return Opened::kDropped;
    r->keys = keys;
    r->remoteKey = t.publicKey;
    r->keyed = true;
    r->lastRequest.clear();
  }
  r->received.Take(t.counter);
  return Pass(host, t);
}

Opened TakeSealed(ENetHost* host, Remote* r, const Trailer& t) {
  if (r == nullptr || !r->keyed || !r->received.Fresh(t.counter) || !Checks(r->keys.receive, t, host->receivedData))
    return Opened::kDropped;
  r->received.Take(t.counter);
  if (r->role == Role::kAcceptor) r->confirmed = true;
  return Pass(host, t);
}

// A connection request without a seal comes from a peer of an older protocol: a disconnect addressed to
// its link number ends its wait at once, and nothing is kept for it. The answer is shorter than the
// request, and a peer with a seal drops it.
Opened AnswerUnsealed(ENetHost* host) {
  DatagramClaim claim;
  if (!OnlyARequest(host->receivedData, host->receivedDataLength, claim)) return Opened::kDropped;
  ENetProtocolConnect connect;
  std::memcpy(&connect, host->receivedData + HeaderSize(host->receivedData), sizeof connect);
  const enet_uint16 slot = ENET_NET_TO_HOST_16(connect.outgoingPeerID);
  if (slot >= ENET_PROTOCOL_MAXIMUM_PEER_ID) return Opened::kDropped;
  std::uint8_t answer[2 + sizeof(ENetProtocolDisconnect)] = {};
  const enet_uint16 peerField = ENET_HOST_TO_NET_16(slot);
  std::memcpy(answer, &peerField, sizeof peerField);
  ENetProtocolDisconnect disconnect{};
  disconnect.header.command = ENET_PROTOCOL_COMMAND_DISCONNECT;
  disconnect.header.channelID = 0xFF;
  std::memcpy(answer + 2, &disconnect, sizeof disconnect);
  RawSendBytes(host->socket, host->receivedAddress, answer, sizeof answer);
  return Opened::kAnswered;
}

}  // namespace

void AttachSeal(ENetHost* host, Clock& clock) {
  auto seal = std::make_unique<SocketSeal>();
  seal->clock = &clock;
  seal->keyPair = seal_wire::NewKeyPair();
  seal->cookieSecret = seal_wire::RandomKey();
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  registry.sockets[host->socket] = std::move(seal);
}

void DetachSeal(ENetHost* host) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  registry.sockets.erase(host->socket);
}

Opened OpenDatagram(ENetHost* host) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  SocketSeal* seal = registry.Find(host->socket);
  if (seal == nullptr) return Opened::kPass;
  const auto trailer = seal_wire::ReadTrailer(host->receivedData, host->receivedDataLength);
  if (!trailer) return AnswerUnsealed(host);
  auto it = seal->remotes.find(RemoteKey(host->receivedAddress));
  Remote* r = it == seal->remotes.end() ? nullptr : &it->second;
  switch (trailer->form) {
    case Form::kChallenge:
      return TakeChallenge(host, *seal, r, *trailer);
    case Form::kHello:
      return TakeHello(host, *seal, r, *trailer);
    case Form::kAccept:
      return TakeAccept(host, *seal, r, *trailer);
    case Form::kSealed:
      return TakeSealed(host, r, *trailer);
  }
  return Opened::kDropped;
}

void ForgetRemote(ENetHost* host, const ENetAddress& address) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  if (SocketSeal* seal = registry.Find(host->socket)) seal->remotes.erase(RemoteKey(address));
}

void PruneSeal(ENetHost* host) {
  std::set<std::uint64_t> linked;
  for (const ENetPeer& peer : std::span<ENetPeer>(host->peers, host->peerCount))
    if (peer.state != ENET_PEER_STATE_DISCONNECTED) linked.insert(RemoteKey(peer.address));
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  SocketSeal* seal = registry.Find(host->socket);
  if (seal == nullptr) return;
  std::erase_if(seal->remotes, [&](const auto& entry) { return linked.count(entry.first) == 0; });
}

// In place of ENet's own: every datagram of an attached socket leaves sealed for its remote end.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
  std::uint8_t datagram[kMaxDatagram + seal_wire::kMaxTrailer];
  std::size_t payload = 0;
  std::size_t size = 0;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    SocketSeal* seal = registry.Find(socket);
    if (seal == nullptr || address == nullptr) return RawSend(socket, address, buffers, bufferCount);
    for (std::size_t i = 0; i < bufferCount; ++i) {
      if (buffers[i].dataLength > kMaxDatagram - payload) return -1;
      std::memcpy(datagram + payload, buffers[i].data, buffers[i].dataLength);
      payload += buffers[i].dataLength;
    }
    size = Seal(*seal, *address, datagram, payload);
  }
  if (size == 0) return static_cast<int>(payload);  // for no link with keys: not sent
  return RawSendBytes(socket, *address, datagram, size);
}
