// The seal of a host's datagrams: the keys of each link, the cookies, and the send path that every
// ENet host of the program goes through.
#include "platform/network/datagram_seal.h"

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <compare>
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
constexpr std::size_t kMaxLinks = 256;  // per socket: links set up and requests being answered

enum class Role : std::uint8_t {
  kRequester,  // we asked for the link
  kAcceptor,   // the other end asked, with a valid cookie
};

// A link: one connection of the peer protocol, named by the remote end's address and port and the
// connection's id, which both ends' protocol keeps for the link's life. A new connection between the
// same two ports is another link, with keys of its own.
struct LinkId {
  std::uint32_t host = 0;
  std::uint16_t port = 0;
  std::uint32_t connectId = 0;
  auto operator<=>(const LinkId&) const = default;
};

struct Link {
  Role role = Role::kRequester;
  seal_wire::KeyPair keyPair;  // this end's, made for this link alone; the secret is wiped once keyed
  seal_wire::Nonce nonce{};    // the requester's, made for this link alone
  bool keyed = false;          // both keys known (an acceptor's are from the start); never changed after
  bool confirmed = false;      // acceptor: a sealed datagram of the requester has checked
  seal_wire::PublicKey remoteKey{};
  seal_wire::LinkKeys keys;
  std::uint64_t sent = 0;  // the counter of the last datagram sent
  seal_wire::ReplayWindow received;
  // Requester: the cookie given to us, and the last connection request, sent again at once with a new
  // cookie.
  bool haveCookie = false;
  seal_wire::Cookie cookie{};
  std::vector<std::uint8_t> lastRequest;
};

struct SocketSeal {
  ENetHost* host = nullptr;
  Clock* clock = nullptr;
  seal_wire::Key cookieSecret{};
  std::map<LinkId, Link> links;
};

LinkId IdOf(const ENetAddress& address, std::uint32_t connectId) { return {address.host, address.port, connectId}; }

bool SameAddress(const ENetAddress& a, const ENetAddress& b) { return a.host == b.host && a.port == b.port; }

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

// Forgets the keys of every link (of `only`'s address and port, when given) that the host no longer
// has a connection for.
void Prune(SocketSeal& seal, const ENetAddress* only = nullptr) {
  std::set<LinkId> linked;
  for (const ENetPeer& peer : std::span<ENetPeer>(seal.host->peers, seal.host->peerCount))
    if (peer.state != ENET_PEER_STATE_DISCONNECTED) linked.insert(IdOf(peer.address, peer.connectID));
  std::erase_if(seal.links, [&](const auto& entry) {
    const LinkId& id = entry.first;
    if (only != nullptr && (id.host != only->host || id.port != only->port)) return false;
    return linked.count(id) == 0;
  });
}

// Whether a new link may be kept; the links the host no longer has make room first.
bool Room(SocketSeal& seal) {
  if (seal.links.size() >= kMaxLinks) Prune(seal);
  return seal.links.size() < kMaxLinks;
}

// The connection that a datagram leaves for. ENet sends every datagram of a connection to the address
// field of the connection's own record, so the address it passes tells the record; nullptr for any
// other address.
const ENetPeer* SendingPeer(const ENetHost* host, const ENetAddress* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const auto first = reinterpret_cast<std::uintptr_t>(host->peers);
  if (at < first || at >= first + host->peerCount * sizeof(ENetPeer) ||
      (at - first) % sizeof(ENetPeer) != offsetof(ENetPeer, address))
    return nullptr;
  return host->peers + (at - first) / sizeof(ENetPeer);
}

// The link a received datagram is addressed to: the connection in the slot its header names, when that
// slot is in use and connected to the sender.
Link* ReceivingLink(SocketSeal& seal, const std::uint8_t* data, std::size_t size) {
  const ENetHost* host = seal.host;
  const DatagramClaim claim = ClassifyDatagram(data, size);
  if (claim.kind != DatagramKind::kForLink || claim.slot >= host->peerCount) return nullptr;
  const ENetPeer& peer = host->peers[claim.slot];
  if (peer.state == ENET_PEER_STATE_DISCONNECTED || !SameAddress(peer.address, host->receivedAddress)) return nullptr;
  auto it = seal.links.find(IdOf(peer.address, peer.connectID));
  return it == seal.links.end() ? nullptr : &it->second;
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

std::size_t AppendHello(const Link& r, std::uint8_t* out) {
  Trailer t;
  t.form = Form::kHello;
  t.publicKey = r.keyPair.publicKey;
  t.nonce = r.nonce;
  if (r.haveCookie) t.cookie = r.cookie;
  return seal_wire::WriteTrailer(t, out);
}

void SetKeys(Link& link, const seal_wire::LinkKeys& keys, const seal_wire::PublicKey& remote) {
  link.keys = keys;
  link.remoteKey = remote;
  link.keyed = true;
  seal_wire::WipeSecret(link.keyPair);
}

// Puts the trailer behind the `size` bytes of `datagram` that `peer` (when known) sends to `to`;
// returns the length to send, 0 for a datagram that no end with a seal would take (a link that has no
// keys yet). A connection request of ours begins a link: a key pair and a nonce of its own.
std::size_t Seal(SocketSeal& seal, const ENetAddress& to, const ENetPeer* peer, std::uint8_t* datagram,
                 std::size_t size) {
  const DatagramClaim claim = ClassifyDatagram(datagram, size);
  const bool request = claim.kind == DatagramKind::kConnectRequest;
  if (!request && peer == nullptr) return 0;
  const LinkId id = IdOf(to, request ? claim.connectId : peer->connectID);
  auto it = seal.links.find(id);
  if (it == seal.links.end()) {
    if (!request || !Room(seal)) return 0;
    Link fresh;
    fresh.keyPair = seal_wire::NewKeyPair();
    fresh.nonce = seal_wire::RandomNonce();
    it = seal.links.emplace(id, std::move(fresh)).first;
  }
  Link& r = it->second;
  if (!r.keyed) {
    if (!request || r.role != Role::kRequester) return 0;
    r.lastRequest.assign(datagram, datagram + size);
    return size + AppendHello(r, datagram + size);
  }
  Trailer t;
  t.form = r.role == Role::kAcceptor && !r.confirmed ? Form::kAccept : Form::kSealed;
  t.publicKey = r.keyPair.publicKey;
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

// A challenge that answers one of our requests still waiting (it repeats that request's nonce): keep
// its cookie and ask again at once with it.
Opened TakeChallenge(ENetHost* host, SocketSeal& seal, const Trailer& t) {
  Link* r = nullptr;
  for (auto& [id, link] : seal.links)
    if (id.host == host->receivedAddress.host && id.port == host->receivedAddress.port &&
        link.role == Role::kRequester && !link.keyed && !link.lastRequest.empty() && link.nonce == t.nonce)
      r = &link;
  if (r == nullptr) return Opened::kDropped;
  if (r->haveCookie && r->cookie == t.cookie) return Opened::kAnswered;
  r->cookie = t.cookie;
  r->haveCookie = true;
  std::uint8_t datagram[kMaxDatagram + seal_wire::kMaxTrailer];
  const std::size_t size = std::min(r->lastRequest.size(), kMaxDatagram);
  std::memcpy(datagram, r->lastRequest.data(), size);
  RawSendBytes(host->socket, host->receivedAddress, datagram, size + AppendHello(*r, datagram + size));
  return Opened::kAnswered;
}

// A connection request: with a valid cookie it sets up a new link with keys of its own; without one it
// gets a cookie and leaves nothing behind. A link keeps the keys it was set up with: another request
// for it is not taken.
Opened TakeHello(ENetHost* host, SocketSeal& seal, const Trailer& t) {
  DatagramClaim claim;
  if (!OnlyARequest(host->receivedData, t.payloadSize, claim)) return Opened::kDropped;
  const ENetAddress& from = host->receivedAddress;
  const LinkId id = IdOf(from, claim.connectId);
  if (auto it = seal.links.find(id); it != seal.links.end()) {
    const Link& l = it->second;
    if (l.role == Role::kAcceptor && l.remoteKey == t.publicKey && l.nonce == t.nonce)
      return Pass(host, t);  // the same request again: ENet answers it again
    return Opened::kDropped;
  }
  const std::uint32_t window = seal.clock->Milliseconds() / kCookieWindowMs;
  const seal_wire::Cookie now = seal_wire::MakeCookie(seal.cookieSecret, from.host, from.port, window);
  if (t.cookie != now && t.cookie != seal_wire::MakeCookie(seal.cookieSecret, from.host, from.port, window - 1)) {
    Trailer challenge;
    challenge.form = Form::kChallenge;
    challenge.nonce = t.nonce;
    challenge.cookie = now;
    std::uint8_t bytes[seal_wire::kMaxTrailer];
    RawSendBytes(host->socket, from, bytes, seal_wire::WriteTrailer(challenge, bytes));
    return Opened::kAnswered;
  }
  if (!Room(seal)) return Opened::kDropped;
  Link fresh;
  fresh.role = Role::kAcceptor;
  fresh.keyPair = seal_wire::NewKeyPair();
  fresh.nonce = t.nonce;
  seal_wire::LinkKeys keys;
  if (!seal_wire::DeriveLinkKeys(false, fresh.keyPair, t.publicKey, t.nonce, keys)) return Opened::kDropped;
  SetKeys(fresh, keys, t.publicKey);
  seal.links.emplace(id, std::move(fresh));
  return Pass(host, t);
}

// The accepting end's answer: its public key, under keys derived over our request's nonce. Once a link
// has its keys an accept counts only as the same end's again, under the same keys.
Opened TakeAccept(ENetHost* host, SocketSeal& seal, const Trailer& t) {
  Link* r = ReceivingLink(seal, host->receivedData, t.payloadSize);
  if (r == nullptr || r->role != Role::kRequester || !r->haveCookie || !r->received.Fresh(t.counter))
    return Opened::kDropped;
  if (r->keyed) {
    if (r->remoteKey != t.publicKey || !Checks(r->keys.receive, t, host->receivedData)) return Opened::kDropped;
  } else {
    seal_wire::LinkKeys keys;
    if (!seal_wire::DeriveLinkKeys(true, r->keyPair, t.publicKey, r->nonce, keys) ||
        !Checks(keys.receive, t, host->receivedData))
      return Opened::kDropped;
    SetKeys(*r, keys, t.publicKey);
    r->lastRequest.clear();
  }
  r->received.Take(t.counter);
  return Pass(host, t);
}

Opened TakeSealed(ENetHost* host, SocketSeal& seal, const Trailer& t) {
  Link* r = ReceivingLink(seal, host->receivedData, t.payloadSize);
  if (r == nullptr || !r->keyed || !r->received.Fresh(t.counter) || !Checks(r->keys.receive, t, host->receivedData))
    return Opened::kDropped;
  r->received.Take(t.counter);
  if (r->role == Role::kAcceptor) r->confirmed = true;
  return Pass(host, t);
}

// A connection request without a seal of this version comes from a peer of an older protocol (with no
// seal, or with an older one behind the request): a disconnect addressed to its link number ends its
// wait at once, and nothing is kept for it. The answer is shorter than the request, and a peer with a
// seal drops it.
Opened AnswerUnsealed(ENetHost* host) {
  if (ClassifyDatagram(host->receivedData, host->receivedDataLength).kind != DatagramKind::kConnectRequest)
    return Opened::kDropped;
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
  seal->host = host;
  seal->clock = &clock;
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
  switch (trailer->form) {
    case Form::kChallenge:
      return TakeChallenge(host, *seal, *trailer);
    case Form::kHello:
      return TakeHello(host, *seal, *trailer);
    case Form::kAccept:
      return TakeAccept(host, *seal, *trailer);
    case Form::kSealed:
      return TakeSealed(host, *seal, *trailer);
  }
  return Opened::kDropped;
}

void ForgetRemote(ENetHost* host, const ENetAddress& address) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  if (SocketSeal* seal = registry.Find(host->socket)) Prune(*seal, &address);
}

void PruneSeal(ENetHost* host) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  if (SocketSeal* seal = registry.Find(host->socket)) Prune(*seal);
}

// In place of ENet's own: every datagram of an attached socket leaves sealed for its link.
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
    size = Seal(*seal, *address, SendingPeer(seal->host, address), datagram, payload);
  }
  if (size == 0) return static_cast<int>(payload);  // for no link with keys: not sent
  return RawSendBytes(socket, *address, datagram, size);
}
