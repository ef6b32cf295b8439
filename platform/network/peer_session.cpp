// PeerSession on ENet: the network thread, the join handshake, the mesh of links and host migration.
#include "platform/network/peer_session.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <span>
#include <thread>

#include "platform/network/datagram_screen.h"
#include "platform/network/datagram_seal.h"
#include "platform/network/join_slots.h"
#include "platform/network/peer_wire.h"

namespace {

std::once_flag g_enetInit;

void InitEnet() {
  std::call_once(g_enetInit, [] { enet_initialize(); });
}

std::string AddressText(const ENetAddress& address, bool withPort) {
  char ip[64] = {};
  if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) return {};
  std::string text = ip;
  if (withPort) text += ":" + std::to_string(address.port);
  return text;
}

// "a.b.c.d:port" back into an address; false for anything else, and for a port 0 or an address that
// names no single machine (0.0.0.0, broadcast, multicast), which no player has.
bool ParseAddress(const std::string& text, ENetAddress& address) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || text.size() > 64) return false;
  const std::string ip = text.substr(0, colon);
  in_addr parsed{};
  if (inet_pton(AF_INET, ip.c_str(), &parsed) != 1) return false;
  std::uint32_t port = 0;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    port = port * 10 + static_cast<std::uint32_t>(text[i] - '0');
    if (port > 65535) return false;
  }
  const std::uint32_t host = ntohl(parsed.s_addr);
  if (port == 0 || host == 0 || host == 0xFFFFFFFFu || (host >> 28) == 0xE) return false;
  address.host = parsed.s_addr;
  address.port = static_cast<enet_uint16>(port);
  return true;
}

std::uint64_t RandomToken() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

// What one link to another process is for and how far it has come.
enum class LinkState : std::uint8_t {
  kJoining,      // ours, to the host, until admitted
  kPendingJoin,  // theirs, to us as host, until their Hello
  kPeerIn,       // theirs, from a newly admitted player, until its PeerHello checks out
  kPeerOut,      // ours, to a player the host listed, until connected
  kLive,         // carries application messages for `id`
};

struct Link {
  LinkState state = LinkState::kPendingJoin;
  PeerId id = 0;
  std::uint32_t sinceMs = 0;
  // A PeerHello that came before the host announced its player.
  PeerId claimedId = 0;
  std::uint64_t claimedToken = 0;
  // kPeerOut: the token the host gave us for this player alone, shown in our PeerHello, where the
  // player is, and how often the link has been tried.
  std::uint64_t token = 0;
  ENetAddress address{};
  std::uint32_t tries = 0;
  // A player we admitted as host: whether it has acknowledged its Welcome, and the control channel's
  // sequence number that the Welcome ended at. Until then `sinceMs` is when its Hello was taken.
  bool heard = true;
  std::uint16_t welcomeSequence = 0;
  // kPendingJoin: a Hello that waits while its address's share of unheard players is taken.
  std::vector<std::uint8_t> heldHello{};
};

struct PeerSession::Impl {
  ENetHost* host = nullptr;
  std::map<ENetPeer*, Link> links;
  std::map<PeerId, ENetPeer*> liveLinks;
  std::map<PeerId, std::uint64_t> tokens;  // players announced to us, with the token they must show us
  // ENet slots that are no link of ours, with the handshake each belongs to and the time it was first
  // seen: incoming handshakes that have not finished and links on their way out.
  struct Loose {
    enet_uint32 connectId = 0;
    std::uint32_t sinceMs = 0;
  };
  std::map<ENetPeer*, Loose> looseSince;
  PeerId nextId = 1;

  // A join in progress.
  bool joining = false;
  std::string joinHostName;
  std::uint16_t joinPort = 0;
  std::string playerName;
  std::uint32_t joinStartMs = 0;

  ~Impl() {
    if (host != nullptr) {
      DetachSeal(host);
      enet_host_destroy(host);
    }
  }
};

// Everything the network thread does lives in this one helper, so the header shows no ENet type.
struct PeerSessionAccess {
  PeerSession& s;
  PeerSession::Impl& d;

  void SendControl(ENetPeer* peer, const std::vector<std::uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, peer_wire::kControlChannel, packet) < 0)
      enet_packet_destroy(packet);
  }

  void Drop(ENetPeer* peer) {
    d.links.erase(peer);
    enet_peer_disconnect_now(peer, 0);
  }

  // Counts a message or datagram that is dropped for its form or its sender.
  void Malformed() { ++s.malformed_; }

  void DropMalformed(ENetPeer* peer) {
    Malformed();
    Drop(peer);
  }

  void SetTimeouts(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, s.limits_.linkTimeoutMinMs, s.limits_.linkTimeoutMaxMs);
  }

  static bool Pending(const Link& link) {
    return link.state == LinkState::kPendingJoin || link.state == LinkState::kPeerIn;
  }

  // Pending links in all and from one address.
  std::size_t PendingCount() const {
    std::size_t n = 0;
    for (const auto& [peer, link] : d.links)
      if (Pending(link)) ++n;
    return n;
  }
  std::size_t PendingFrom(enet_uint32 host) const {
    std::size_t n = 0;
    for (const auto& [peer, link] : d.links)
      if (Pending(link) && peer->address.host == host) ++n;
    return n;
  }

  std::size_t PlayerCount() const {
    std::lock_guard<std::mutex> guard(s.mutex_);
    return s.players_.size();
  }

  bool Hosting() const {
    std::lock_guard<std::mutex> guard(s.mutex_);
    return s.hosting_;
  }

  void AddPlayer(PeerId id, const std::string& name, const std::string& address) {
    {
      std::lock_guard<std::mutex> guard(s.mutex_);
      if (s.players_.count(id) != 0) return;
      s.players_[id] = {name, address};
    }
    d.nextId = std::max(d.nextId, id + 1);
    s.events_.OnPlayerCreated(id, name, id == s.localId_.load(), id == s.hostId_.load());
  }

  // Removes a player that left, tells the others when we host, and moves the host role to the oldest
  // remaining player when the host left.
  void RemovePlayer(PeerId id) {
    bool hosting = false;
    PeerId newHost = 0;
    {
      std::lock_guard<std::mutex> guard(s.mutex_);
      if (s.players_.erase(id) == 0) return;
      if (id == s.hostId_.load() && !s.players_.empty()) {
        newHost = s.players_.begin()->first;  // the lowest id joined first
        s.hostId_ = newHost;
        if (newHost == s.localId_.load()) s.hosting_ = true;
      }
      hosting = s.hosting_;
    }
    d.tokens.erase(id);
    auto live = d.liveLinks.find(id);
    if (live != d.liveLinks.end()) {
      ENetPeer* peer = live->second;
      d.liveLinks.erase(live);
      if (d.links.erase(peer) != 0) enet_peer_disconnect(peer, 0);
    }
    s.events_.OnPlayerDestroyed(id);
    if (newHost != 0) s.events_.OnHostMigrated(newHost);
    if (hosting && newHost == 0) {
      const auto left = peer_wire::EncodeLeft(id);
      for (const auto& [pid, peer] : d.liveLinks) SendControl(peer, left);
    }
  }

  void FinishJoin(ConnectResult result) {
    // A join the user has cancelled ends as cancelled, whatever else ended it meanwhile (a host name
    // that took long to resolve and failed, the time-out).
    if (result != ConnectResult::kConnected && s.cancelRequested_.load()) result = ConnectResult::kCancelled;
    d.joining = false;
    s.events_.OnConnectFinished(result);
    if (result != ConnectResult::kConnected) s.stopRequested_ = true;
  }

  // --- events -------------------------------------------------------------------------------------

  void OnConnect(ENetPeer* peer, std::uint32_t tag) {
    auto it = d.links.find(peer);
    if (it != d.links.end()) {  // a link we asked for has come up
      SetTimeouts(peer);
      Link& link = it->second;
      if (link.state == LinkState::kJoining) {
        SendControl(peer, peer_wire::Encode(peer_wire::Hello{s.program_.guid, s.program_.version, d.playerName}));
      } else if (link.state == LinkState::kPeerOut) {
        SendControl(peer, peer_wire::Encode(
                              peer_wire::PeerHello{s.program_.guid, s.program_.version, s.localId_.load(), link.token}));
        link.state = LinkState::kLive;
        d.liveLinks[link.id] = peer;
      }
      return;
    }
    // Someone links to us: a player joining (only while we host) or a newly admitted player.
    const bool acceptable = (tag == peer_wire::kJoinTag && Hosting()) ||
                            (tag == peer_wire::kPeerTag && s.localId_.load() != 0);
    if (!acceptable || PendingCount() >= s.limits_.maxPendingJoins ||
        PendingFrom(peer->address.host) >= s.limits_.maxPendingPerAddress) {
      if (acceptable) ++s.refusedJoins_;
      enet_peer_disconnect_now(peer, 0);
      return;
    }
    SetTimeouts(peer);
    const LinkState state = tag == peer_wire::kJoinTag ? LinkState::kPendingJoin : LinkState::kPeerIn;
    d.links[peer] = Link{state, 0, s.clock_.Milliseconds()};
  }

  void OnDisconnect(ENetPeer* peer) {
    auto it = d.links.find(peer);
    if (it == d.links.end()) return;
    const Link link = it->second;
    d.links.erase(it);
    if (link.state == LinkState::kJoining) {
      // The host gave no answer, or ended the handshake to make room: ask again while the connect
      // time lasts.
      const bool timeLeft = s.clock_.Milliseconds() - d.joinStartMs < s.limits_.connectTimeoutMs;
      if (timeLeft && !s.cancelRequested_.load()) StartJoin();
      else FinishJoin(ConnectResult::kNoAnswer);
    } else if (link.state == LinkState::kPeerOut) {
      // A link to another player that never came up (lost datagrams, a slot taken at the time) is
      // tried again while that player is in the session.
      if (link.tries < s.limits_.peerLinkTries && Listed(link.id))
        LinkToPlayer(link.id, link.address, link.token, link.tries + 1);
    } else if (link.state == LinkState::kLive) {
      auto live = d.liveLinks.find(link.id);
      if (live != d.liveLinks.end() && live->second == peer) d.liveLinks.erase(live);
      RemovePlayer(link.id);
    }
  }

  void OnReceive(ENetPeer* peer, std::uint8_t channel, const std::uint8_t* data, std::size_t size) {
    auto it = d.links.find(peer);
    if (it == d.links.end()) return Malformed();
    Link& link = it->second;
    if (channel != peer_wire::kControlChannel) {
      // Application messages only from admitted players, bounded in size.
      if (link.state != LinkState::kLive || size > s.limits_.maxMessageSize) return Malformed();
      s.events_.OnReceive(link.id, data, size);
      return;
    }
    const auto kind = peer_wire::KindOf(data, size);
    if (!kind) return Malformed();
    switch (link.state) {
      case LinkState::kPendingJoin:
        if (*kind != peer_wire::Kind::kHello) return Malformed();
        AdmitJoiner(peer, data, size);
        return;
      case LinkState::kPeerIn:
        if (*kind != peer_wire::Kind::kPeerHello) return Malformed();
        CheckPeerHello(peer, link, data, size);
        return;
      case LinkState::kJoining:
        if (*kind == peer_wire::Kind::kWelcome) return TakeWelcome(peer, data, size);
        if (*kind == peer_wire::Kind::kRefuse) {
          peer_wire::RefuseReason reason{};
          if (!peer_wire::DecodeRefuse(data, size, reason)) return Malformed();
          d.links.erase(peer);
          enet_peer_disconnect(peer, 0);
          FinishJoin(reason == peer_wire::RefuseReason::kSessionFull ? ConnectResult::kSessionFull
                                                                     : ConnectResult::kWrongProgram);
          return;
        }
        return Malformed();
      case LinkState::kPeerOut:
        return Malformed();
      case LinkState::kLive:
        // Announcements count only from the current host.
        if (link.id != s.hostId_.load()) return Malformed();
        if (*kind == peer_wire::Kind::kJoined) return TakeJoined(data, size);
        if (*kind == peer_wire::Kind::kLeft) {
          std::uint32_t id = 0;
          if (!peer_wire::DecodeLeft(data, size, id)) return Malformed();
          if (id != s.localId_.load()) RemovePlayer(id);
          return;
        }
        return Malformed();
    }
  }

  // --- the host's side of a join ----------------------------------------------------------------

  void AdmitJoiner(ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
    peer_wire::Hello hello;
    if (!peer_wire::Decode(data, size, hello)) return DropMalformed(peer);
    if (hello.guid != s.program_.guid || hello.version != s.program_.version)
      return RefuseJoiner(peer, peer_wire::RefuseReason::kWrongProgram);
    const std::uint32_t now = s.clock_.Milliseconds();
    const join_slots::Room room = join_slots::ForHello(Slots(now), peer->address.host, now,
                                                       PlayerCount() >= s.limits_.maxPlayers, s.limits_);
    if (room.wait) {
      d.links[peer].heldHello.assign(data, data + size);
      return;
    }
    if (room.pushOut) PushOut(&d.host->peers[*room.pushOut]);
    if (!room.admit || PlayerCount() >= s.limits_.maxPlayers)
      return RefuseJoiner(peer, peer_wire::RefuseReason::kSessionFull);
    const PeerId id = d.nextId++;
    const std::string address = AddressText(peer->address, true);
    // One token for each player the newcomer will link to, told to that player and to the newcomer
    // only: no player learns a token that would let it speak as the newcomer to anyone else.
    std::map<PeerId, std::uint64_t> tokens;
    for (const auto& [pid, other] : d.liveLinks) tokens[pid] = RandomToken();

    peer_wire::Welcome welcome{id, s.localId_.load(), d.nextId, {}, {}};
    {
      std::lock_guard<std::mutex> guard(s.mutex_);
      welcome.sessionName = s.sessionName_;
      for (const auto& [pid, record] : s.players_) {
        const auto token = tokens.find(pid);
        welcome.players.push_back({pid, record.name, pid == s.localId_.load() ? std::string() : record.address,
                                   token == tokens.end() ? 0 : token->second});
      }
    }
    welcome.players.push_back({id, hello.name, address, 0});
    for (const auto& [pid, other] : d.liveLinks)
      SendControl(other, peer_wire::Encode(peer_wire::Joined{id, d.nextId, tokens[pid], hello.name, address}));
    SendControl(peer, peer_wire::Encode(welcome));

    Link& link = d.links[peer];
    link.state = LinkState::kLive;
    link.id = id;
    link.heard = false;
    link.welcomeSequence = peer->channels[peer_wire::kControlChannel].outgoingReliableSequenceNumber;
    link.sinceMs = now;
    d.liveLinks[id] = peer;
    AddPlayer(id, hello.name, address);
  }

  // Tells the joiner why not and frees its slot at once: a refused joiner that stops answering holds
  // nothing.
  void RefuseJoiner(ENetPeer* peer, peer_wire::RefuseReason reason) {
    SendControl(peer, peer_wire::EncodeRefuse(reason));
    enet_host_flush(d.host);
    d.links.erase(peer);
    ForgetRemote(d.host, peer->address);
    enet_peer_reset(peer);
  }

  // --- a member's side ----------------------------------------------------------------------------

  void TakeJoined(const std::uint8_t* data, std::size_t size) {
    peer_wire::Joined joined;
    if (!peer_wire::Decode(data, size, joined) || joined.id == 0 || joined.id == s.localId_.load()) return Malformed();
    if (PlayerCount() >= s.limits_.maxPlayers) return;
    d.tokens[joined.id] = joined.token;
    d.nextId = std::max(d.nextId, joined.nextId);
    AddPlayer(joined.id, joined.name, joined.address);
    // Its link may have come first, and so may claims of others with a wrong token: the one that
    // shows the token goes live, the others are refused.
    std::vector<ENetPeer*> refused;
    for (auto& [peer, link] : d.links) {
      if (link.state != LinkState::kPeerIn || link.claimedId != joined.id) continue;
      if (link.claimedToken == joined.token && d.liveLinks.count(joined.id) == 0) MakeLive(peer, link, joined.id);
      else refused.push_back(peer);
    }
    for (ENetPeer* peer : refused) DropMalformed(peer);
  }

  void CheckPeerHello(ENetPeer* peer, Link& link, const std::uint8_t* data, std::size_t size) {
    peer_wire::PeerHello hello;
    if (!peer_wire::Decode(data, size, hello) || hello.guid != s.program_.guid ||
        hello.version != s.program_.version || hello.id == 0)
      return DropMalformed(peer);
    auto token = d.tokens.find(hello.id);
    if (token == d.tokens.end()) {  // not announced yet: wait for the host's word
      link.claimedId = hello.id;
      link.claimedToken = hello.token;
      return;
    }
    if (token->second != hello.token || d.liveLinks.count(hello.id) != 0) return DropMalformed(peer);
    MakeLive(peer, link, hello.id);
  }

  void MakeLive(ENetPeer* peer, Link& link, PeerId id) {
    link.state = LinkState::kLive;
    link.id = id;
    d.liveLinks[id] = peer;
  }

  // --- the joiner's side --------------------------------------------------------------------------

  void StartJoin() {
    ENetAddress address{};
    if (enet_address_set_host(&address, d.joinHostName.c_str()) != 0) {
      FinishJoin(ConnectResult::kFailed);
      return;
    }
    address.port = d.joinPort;
    ENetPeer* peer = enet_host_connect(d.host, &address, peer_wire::kChannelCount, peer_wire::kJoinTag);
    if (peer == nullptr) {
      FinishJoin(ConnectResult::kFailed);
      return;
    }
    SetTimeouts(peer);
    d.links[peer] = Link{LinkState::kJoining, 0, s.clock_.Milliseconds()};
    std::lock_guard<std::mutex> guard(s.mutex_);
    s.hostAddress_ = AddressText(address, false);
  }

  void TakeWelcome(ENetPeer* peer, const std::uint8_t* data, std::size_t size) {
    peer_wire::Welcome welcome;
    if (!peer_wire::Decode(data, size, welcome) || welcome.yourId == 0 || welcome.hostId == 0 ||
        welcome.yourId == welcome.hostId || welcome.players.size() > s.limits_.maxPlayers) {
      Malformed();
      d.links.erase(peer);
      enet_peer_disconnect(peer, 0);
      FinishJoin(ConnectResult::kWrongProgram);
      return;
    }
    s.localId_ = welcome.yourId;
    s.hostId_ = welcome.hostId;
    d.nextId = std::max(welcome.nextId, welcome.yourId + 1);
    {
      std::lock_guard<std::mutex> guard(s.mutex_);
      s.sessionName_ = welcome.sessionName;
    }
    Link& link = d.links[peer];
    link.state = LinkState::kLive;
    link.id = welcome.hostId;
    d.liveLinks[welcome.hostId] = peer;

    // The local player first, with the name and colour the user set (whatever the host lists for it),
    // then the others in join order; links to everyone but the host.
    AddPlayer(welcome.yourId, d.playerName, {});
    for (const auto& p : welcome.players) {
      if (p.id == welcome.yourId || p.id == 0) continue;
      AddPlayer(p.id, p.name, p.address);
      if (p.id == welcome.hostId) continue;
      ENetAddress address{};
      if (ParseAddress(p.address, address)) LinkToPlayer(p.id, address, p.token, 1);
    }
    FinishJoin(ConnectResult::kConnected);
  }

  void LinkToPlayer(PeerId id, const ENetAddress& address, std::uint64_t token, std::uint32_t tries) {
    ENetPeer* other = enet_host_connect(d.host, &address, peer_wire::kChannelCount, peer_wire::kPeerTag);
    if (other == nullptr) return;
    SetTimeouts(other);
    Link& out = d.links[other];
    out = Link{LinkState::kPeerOut, id, s.clock_.Milliseconds()};
    out.token = token;
    out.address = address;
    out.tries = tries;
  }

  bool Listed(PeerId id) const {
    std::lock_guard<std::mutex> guard(s.mutex_);
    return s.players_.count(id) != 0;
  }

  // --- datagrams before ENet reads them -------------------------------------------------------------

  // The session this network thread serves, for ENet's datagram hook, which carries no context.
  static thread_local PeerSessionAccess* current;

  static int ENET_CALLBACK Screen(ENetHost* host, ENetEvent*) {
    if (current == nullptr || current->d.host != host) return 0;
    switch (OpenDatagram(host)) {
      case Opened::kPass:
        break;
      case Opened::kAnswered:
        return 1;
      case Opened::kDropped:
        ++current->s.badSeals_;
        return 1;
    }
    return current->ScreenDatagram(host->receivedData, host->receivedDataLength, host->receivedAddress) ? 0 : 1;
  }

  // False for a datagram that goes no further: one too short for ENet's header, and a connection
  // request that is malformed or that the pending bounds refuse. A datagram for a link is left to ENet,
  // which checks it against the link's address and session.
  bool ScreenDatagram(const std::uint8_t* data, std::size_t size, const ENetAddress& from) {
    const DatagramClaim claim = ClassifyDatagram(data, size);
    switch (claim.kind) {
      case DatagramKind::kForLink:
        return true;
      case DatagramKind::kConnectRequest:
        return AdmitRequest(from, claim.connectId);
      case DatagramKind::kTooShort:
      case DatagramKind::kBadConnectRequest:
        break;
    }
    return Refuse(s.malformed_);
  }

  bool Refuse(std::atomic<std::uint64_t>& counter) {
    ++counter;
    return false;
  }

  // The bounds on a connection request, one whose sender has shown it receives at its address (the
  // seal answers the others): join_slots.h.
  bool AdmitRequest(const ENetAddress& from, enet_uint32 connectId) {
    for (const ENetPeer& peer : std::span<ENetPeer>(d.host->peers, d.host->peerCount))
      if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == from.host &&
          peer.address.port == from.port && peer.connectID == connectId)
        return true;  // a repeat of a request under way: ENet answers it again
    const std::uint32_t now = s.clock_.Milliseconds();
    const join_slots::Room room = join_slots::ForRequest(Slots(now), from.host, now, s.limits_);
    if (!room.admit) {
      ForgetRemote(d.host, from);
      return Refuse(s.refusedJoins_);
    }
    if (room.pushOut) PushOut(&d.host->peers[*room.pushOut]);
    return true;
  }

  // Every slot in use, as the slot bounds see it. Slots that are no link of ours date from when they
  // were first seen.
  std::vector<join_slots::Slot> Slots(std::uint32_t now) {
    std::vector<join_slots::Slot> slots;
    for (std::size_t i = 0; i < d.host->peerCount; ++i) {
      ENetPeer& peer = d.host->peers[i];
      if (peer.state == ENET_PEER_STATE_DISCONNECTED) {
        d.looseSince.erase(&peer);
        continue;
      }
      join_slots::Slot slot{i, peer.address.host, join_slots::Stage::kPlayer, now};
      auto link = d.links.find(&peer);
      if (link == d.links.end()) {
        slot.stage = join_slots::Leaving(peer) ? join_slots::Stage::kLeaving : join_slots::Stage::kHandshake;
        auto [loose, fresh] = d.looseSince.try_emplace(&peer, PeerSession::Impl::Loose{peer.connectID, now});
        if (!fresh && loose->second.connectId != peer.connectID) loose->second = {peer.connectID, now};
        slot.sinceMs = loose->second.sinceMs;
      } else {
        d.looseSince.erase(&peer);
        slot.sinceMs = link->second.sinceMs;
        // A link whose Hello waits has said who it is: it goes as a handshake does.
        if (!link->second.heldHello.empty()) slot.stage = join_slots::Stage::kHandshake;
        else if (Pending(link->second)) slot.stage = join_slots::Stage::kWaitingHello;
        else if (!link->second.heard) slot.stage = join_slots::Stage::kUnheard;
      }
      slots.push_back(slot);
    }
    return slots;
  }

  // Frees a slot that the bounds push out (counted): a player we admitted is removed as one that left
  // (the others are told), anything else is forgotten at once.
  void PushOut(ENetPeer* peer) {
    ++s.refusedJoins_;
    Forget(peer);
  }

  // The other end is told at once (a link on its way out has been told), so that a real joiner asks
  // again rather than wait.
  void Forget(ENetPeer* peer) {
    const ENetAddress address = peer->address;
    auto it = d.links.find(peer);
    const PeerId id = it != d.links.end() && it->second.state == LinkState::kLive ? it->second.id : 0;
    if (it != d.links.end()) d.links.erase(it);
    d.looseSince.erase(peer);
    if (id != 0) d.liveLinks.erase(id);
    if (join_slots::Leaving(*peer)) enet_peer_reset(peer);
    else enet_peer_disconnect_now(peer, 0);
    ForgetRemote(d.host, address);
    if (id != 0) RemovePlayer(id);
  }

  // --- the loop -------------------------------------------------------------------------------------

  void CheckTimers() {
    const std::uint32_t now = s.clock_.Milliseconds();
    if (d.joining) {
      if (s.cancelRequested_.load()) {
        FinishJoin(ConnectResult::kCancelled);
      } else if (now - d.joinStartMs > s.limits_.connectTimeoutMs) {
        FinishJoin(ConnectResult::kNoAnswer);
      }
    }
    std::vector<ENetPeer*> held;
    for (auto& [peer, link] : d.links) {
      if (!link.heard && join_slots::Acknowledged(*peer, peer_wire::kControlChannel, link.welcomeSequence))
        link.heard = true;
      if (!link.heldHello.empty()) held.push_back(peer);
    }
    // Hellos that wait are taken again, oldest link first, as far as there is room now.
    std::sort(held.begin(), held.end(), [&](ENetPeer* a, ENetPeer* b) {
      return static_cast<std::int32_t>(d.links[a].sinceMs - d.links[b].sinceMs) < 0;
    });
    for (ENetPeer* peer : held) {
      auto it = d.links.find(peer);
      if (it == d.links.end() || it->second.heldHello.empty()) continue;  // pushed out meanwhile
      const std::vector<std::uint8_t> hello = std::move(it->second.heldHello);
      it->second.heldHello.clear();
      AdmitJoiner(peer, hello.data(), hello.size());
    }
    for (const join_slots::Slot& slot : Slots(now))
      if (join_slots::Expired(slot, now, s.limits_)) {
        ENetPeer* peer = &d.host->peers[slot.index];
        if (slot.stage == join_slots::Stage::kWaitingHello) Drop(peer);
        else if (slot.stage == join_slots::Stage::kUnheard) PushOut(peer);
        else Forget(peer);
      }
    PruneSeal(d.host);
  }

  void SendQueued() {
    std::deque<PeerSession::Command> commands;
    {
      std::lock_guard<std::mutex> guard(s.mutex_);
      commands.swap(s.commands_);
    }
    const std::uint32_t now = s.clock_.Milliseconds();
    for (const auto& c : commands) {
      const bool guaranteed = c.mode == SendMode::kGuaranteed;
      if (!guaranteed && now - c.queuedMs > s.limits_.unreliableTimeoutMs) continue;
      const std::uint8_t channel = guaranteed ? peer_wire::kGuaranteedChannel : peer_wire::kUnguaranteedChannel;
      const enet_uint32 flags = guaranteed ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
      ENetPacket* packet = enet_packet_create(c.bytes.data(), c.bytes.size(), flags);
      if (packet == nullptr) continue;
      for (const auto& [id, peer] : d.liveLinks)
        if (c.to == 0 || c.to == id) enet_peer_send(peer, channel, packet);
      if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }
  }

  void HandleEvent(ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnect(event.peer, event.data);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        OnDisconnect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  // Tells every linked process that we leave and gives the goodbyes a moment to go out.
  void SayGoodbye() {
    for (ENetPeer& peer : std::span<ENetPeer>(d.host->peers, d.host->peerCount))
      if (peer.state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(&peer, 0);
    enet_host_flush(d.host);
    const std::uint32_t start = s.clock_.Milliseconds();
    ENetEvent event;
    while (s.clock_.Milliseconds() - start < 100 && Linked() && enet_host_service(d.host, &event, 5) >= 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }

  bool Linked() const {
    for (const ENetPeer& peer : std::span<ENetPeer>(d.host->peers, d.host->peerCount))
      if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.state != ENET_PEER_STATE_ZOMBIE) return true;
    return false;
  }

  // True while the session's socket exists; a failed call on it is otherwise one lost datagram.
  bool SocketAlive() const { return fcntl(d.host->socket, F_GETFD) != -1; }

  void Run() {
    current = this;
    if (d.joining) StartJoin();
    ENetEvent event;
    int failuresInRow = 0;
    while (!s.stopRequested_.load()) {
      SendQueued();
      // Every event fetched is handled: a received one owns its packet.
      int result = enet_host_service(d.host, &event, 2);
      while (result > 0) {
        HandleEvent(event);
        if (s.stopRequested_.load()) break;
        result = enet_host_check_events(d.host, &event);
      }
      if (result < 0) {
        // ENet fails the whole call for one datagram larger than its buffer (which it has then
        // consumed) or for one failed receive or send; the links and the rest of the input are
        // unharmed, so the session goes on. Only a socket that is gone ends it. A run of failures
        // without a pause (a flood, or a send that keeps failing) yields the processor now and then.
        ++s.socketErrors_;
        if (!SocketAlive()) {
          s.events_.OnSessionTerminated();
          break;
        }
        if (++failuresInRow % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        failuresInRow = 0;
      }
      CheckTimers();
      s.wireSent_ = s.wireSent_.load() + d.host->totalSentData;
      s.wireReceived_ = s.wireReceived_.load() + d.host->totalReceivedData;
      d.host->totalSentData = 0;
      d.host->totalReceivedData = 0;
    }
    SayGoodbye();
    current = nullptr;
    // The socket goes with the thread: a join that failed or a lost session holds no port.
    DetachSeal(d.host);
    enet_host_destroy(d.host);
    d.host = nullptr;
    s.boundPort_ = 0;
  }
};

thread_local PeerSessionAccess* PeerSessionAccess::current = nullptr;

PeerSession::PeerSession(PeerEvents& events, Clock& clock, PeerProgramId program, PeerLimits limits)
    : events_(events), clock_(clock), program_(program), limits_(std::move(limits)) {
  InitEnet();
}

PeerSession::~PeerSession() { Close(); }

namespace {

ENetHost* CreateHost(const std::string& bindAddress, std::uint16_t port, const PeerLimits& limits, Clock& clock) {
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) return nullptr;
  address.port = port;
  // Room for the players, the waiting links and as many handshakes and leaving links again.
  ENetHost* host = enet_host_create(&address, limits.maxPlayers + 2 * limits.maxPendingJoins,
                                    peer_wire::kChannelCount, 0, 0);
  if (host != nullptr) {
    host->maximumPacketSize = limits.maxMessageSize + 64;
    host->intercept = &PeerSessionAccess::Screen;
    AttachSeal(host, clock);
  }
  return host;
}

}  // namespace

bool PeerSession::Host(const std::string& sessionName, const std::string& playerName, std::uint16_t port,
                       std::string& error) {
  if (thread_.joinable()) Close();
  auto impl = std::make_unique<Impl>();
  impl->host = CreateHost(limits_.bindAddress, port, limits_, clock_);
  if (impl->host == nullptr) {
    error = "cannot listen on port " + std::to_string(port);
    return false;
  }
  boundPort_ = impl->host->address.port;
  localId_ = 1;
  hostId_ = 1;
  impl->nextId = 2;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    hosting_ = true;
    sessionName_ = sessionName;
    players_[1] = {playerName, {}};
  }
  events_.OnPlayerCreated(1, playerName, true, true);
  Start(std::move(impl));
  return true;
}

bool PeerSession::Connect(const std::string& hostName, std::uint16_t port, const std::string& playerName) {
  if (thread_.joinable()) Close();
  auto impl = std::make_unique<Impl>();
  impl->host = CreateHost(limits_.bindAddress, 0, limits_, clock_);
  impl->joining = true;
  impl->joinHostName = hostName;
  impl->joinPort = port;
  impl->playerName = playerName;
  impl->joinStartMs = clock_.Milliseconds();
  if (impl->host == nullptr) {
    events_.OnConnectFinished(ConnectResult::kFailed);
    return true;
  }
  boundPort_ = impl->host->address.port;
  Start(std::move(impl));
  return true;
}

void PeerSession::Start(std::unique_ptr<Impl> impl) {
  impl_ = std::move(impl);
  stopRequested_ = false;
  cancelRequested_ = false;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void PeerSession::Run() {
  PeerSessionAccess access{*this, *impl_};
  access.Run();
  running_ = false;
}

void PeerSession::CancelConnect() { cancelRequested_ = true; }

void PeerSession::Close() {
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
  impl_.reset();
  running_ = false;
  localId_ = 0;
  hostId_ = 0;
  boundPort_ = 0;
  std::lock_guard<std::mutex> guard(mutex_);
  commands_.clear();
  players_.clear();
  sessionName_.clear();
  hostAddress_.clear();
  hosting_ = false;
}

void PeerSession::Send(PeerId to, const std::uint8_t* data, std::size_t size, SendMode mode) {
  if (data == nullptr || size == 0 || size > limits_.maxMessageSize || !running_.load()) return;
  std::lock_guard<std::mutex> guard(mutex_);
  if (commands_.size() >= limits_.maxQueuedSends) return;
  commands_.push_back(Command{to, mode, clock_.Milliseconds(), std::vector<std::uint8_t>(data, data + size)});
}

std::vector<PeerId> PeerSession::Players() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<PeerId> ids;
  for (const auto& [id, record] : players_) ids.push_back(id);
  return ids;
}

std::string PeerSession::PlayerName(PeerId id) const {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = players_.find(id);
  return it == players_.end() ? std::string() : it->second.name;
}

std::string PeerSession::SessionName() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return sessionName_;
}

std::vector<std::string> PeerSession::HostAddresses() const {
  std::vector<std::string> out;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (players_.empty()) return out;
    if (!hosting_) {
      if (!hostAddress_.empty()) out.push_back(hostAddress_);
      return out;
    }
  }
  if (!limits_.bindAddress.empty()) {
    out.push_back(limits_.bindAddress);
    return out;
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) out.emplace_back(text);
  }
  freeifaddrs(list);
  return out;
}
