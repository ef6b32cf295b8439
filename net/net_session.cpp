// NetSession over PeerSession.
#include "net/net_session.h"

#include <cstring>

PeerProgramId AppProgramId() {
  PeerProgramId id;
  id.guid = {0x81, 0xA8, 0x3B, 0x95, 0x07, 0x3B, 0x45, 0xB4, 0xA5, 0x67, 0x81, 0x0F, 0x97, 0xF9, 0x9B, 0x77};
  id.version = 4;  // 4: keys of their own for every link; 3: every datagram sealed to its link
                   // (datagram_seal.h); 2: one join token per player
  return id;
}

namespace {
constexpr std::size_t kSessionNameMax = 255;
constexpr std::uint32_t kMaxPort = 65535;
}  // namespace

NetSession::NetSession(Clock& clock, NetSessionEvents& events, BoxCallback showBox, PeerLimits limits)
    : events_(events), showBox_(std::move(showBox)), limits_(std::move(limits)) {
  // The peer layer is capped at this class's 30 players, whatever the caller's limits say.
  limits_.maxPlayers = maxPlayers;
  // The PeerEvents base is private, so the reference is formed here, inside a member, where that
  // conversion is allowed.
  PeerEvents& peerEvents = *this;
  peer_ = std::make_unique<PeerSession>(peerEvents, clock, AppProgramId(), limits_);
}

NetSession::~NetSession() { Shutdown(); }

void NetSession::Host(const std::string& sessionName, const std::string& playerName, std::uint32_t port) {
  // After Shutdown, Host and Connect do nothing; Restart leaves them usable.
  if (shutDown_) return;
  // Port 0 passes here so the system chooses one, as BoundPort reports. A value wrapped from a
  // negative entry, such as 4294967295 for '-1', is rejected.
  if (port > kMaxPort) {
    if (showBox_) showBox_(kNetPortFailed);
    return;
  }
  std::string error;
  const std::string session = sessionName.substr(0, kSessionNameMax);
  if (!peer_->Host(session, FitPlayerName(playerName, kPlayerNameMax), static_cast<std::uint16_t>(port), error)) {
    if (showBox_) showBox_(kNetCreateSessionFailed);
    return;
  }
  // Set only once the peer layer has accepted the host role.
  inSession = 1;
}

void NetSession::Connect(const std::string& hostName, const std::string& playerName, std::uint32_t port) {
  if (shutDown_) return;
  if (port == 0 || port > kMaxPort) {
    if (showBox_) showBox_(kNetPortFailed);
    return;
  }
  // A result left over from an earlier join is dropped. Pending is raised before the call, so a
  // result the network thread reports during the call lowers the flag instead of being overwritten
  // by it.
  connectResult_ = -1;
  connectCancelled_ = false;
  connectPending = true;
  peer_->Connect(hostName.substr(0, 255), static_cast<std::uint16_t>(port), FitPlayerName(playerName, kPlayerNameMax));
}

void NetSession::CancelConnect() {
  // The flag is set even when nothing is pending, so a failed join whose result still waits in
  // connectResult_ shows no box.
  connectCancelled_ = true;
  if (connectPending.load()) peer_->CancelConnect();
}

void NetSession::ReportConnectResult() {
  // exchange takes the result and leaves -1 behind, so each finished join is reported at most
  // once.
  const int result = connectResult_.exchange(-1);
  if (result < 0 || !showBox_ || connectCancelled_) return;
  switch (static_cast<ConnectResult>(result)) {
    case ConnectResult::kConnected:
    case ConnectResult::kCancelled:
      return;
    case ConnectResult::kSessionFull:
      showBox_(kNetSessionFull);
      return;
    default:
      showBox_(kNetConnectFailed);
      return;
  }
}

void NetSession::ClearPlayers() {
  {
    std::lock_guard<std::mutex> guard(lock);
    players_.clear();
  }
  playerCount = 0;
  localId = 0;
  hostId = 0;
  connectPending = false;
}

void NetSession::Restart() {
  // shutDown_ stays false here, unlike in Shutdown, so the next Host or Connect still works.
  peer_->Close();
  inSession = 0;
  ClearPlayers();
}

void NetSession::Shutdown() {
  if (shutDown_) return;
  peer_->Close();
  inSession = 0;
  ClearPlayers();
  shutDown_ = true;
}

int NetSession::SendToAll(const void* data, std::uint32_t size) {
  peer_->Send(0, static_cast<const std::uint8_t*>(data), size, SendMode::kUnguaranteed);
  return 0;
}

int NetSession::SendTo(std::uint32_t playerId, const void* data, std::uint32_t size) {
  // Id 0 is what SendToAll uses for everyone, so it is skipped here.
  if (playerId != 0) peer_->Send(playerId, static_cast<const std::uint8_t*>(data), size, SendMode::kUnguaranteed);
  return 0;
}

std::string NetSession::GetPlayerName(std::uint32_t playerId) {
  if (playerId == 0) return {};
  std::lock_guard<std::mutex> guard(lock);
  auto it = players_.find(playerId);
  // The name is copied while the lock is held, because the network thread may erase the record.
  return it == players_.end() ? std::string() : std::string(it->second->name);
}

std::string NetSession::GetSessionName() { return peer_->SessionName(); }

std::string NetSession::GetConnectionInfo() {
  if (localId.load() == 0 && hostId.load() == 0) return {};
  std::string text;
  for (const std::string& address : peer_->HostAddresses()) {
    if (!text.empty()) text += " , ";
    text += address;
  }
  return text;
}

std::vector<std::uint32_t> NetSession::EnumPlayers() {
  std::lock_guard<std::mutex> guard(lock);
  std::vector<std::uint32_t> ids;
  for (const auto& [id, record] : players_) {
    // std::map walks the records in ascending id order; the list stops at 30 ids.
    if (ids.size() >= static_cast<std::size_t>(maxPlayers)) break;
    ids.push_back(id);
  }
  return ids;
}

// --- on the network thread --------------------------------------------------------------------------

void NetSession::OnPlayerCreated(PeerId id, const std::string& name, bool local, bool host) {
  auto record = std::make_unique<NetPlayer>();
  record->refCount = 1;
  record->id = id;
  // Fitted to 27 bytes, so the zero-initialised array keeps its terminating zero after the copy.
  const std::string fitted = FitPlayerName(name, kNetPlayerNameMax);
  std::memcpy(record->name, fitted.data(), fitted.size());
  NetPlayer* player = record.get();
  {
    std::lock_guard<std::mutex> guard(lock);
    // A duplicate id changes nothing, and the unique_ptr frees the new record.
    if (players_.count(id) != 0) return;
    players_[id] = std::move(record);
  }
  if (local) localId = id;
  if (host) hostId = id;
  ++playerCount;
  // The record stays alive while the network thread is in here: only this thread removes records
  // (and Restart, after it has joined the thread).
  events_.OnCreatePlayer(player);
}

void NetSession::OnPlayerDestroyed(PeerId id) {
  NetPlayer copy;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = players_.find(id);
    if (it == players_.end()) return;
    // The callback gets a pointer to this copy, which is valid only during the call, because the
    // record itself may be erased below.
    copy = *it->second;
    if (--it->second->refCount <= 0) players_.erase(it);
  }
  --playerCount;
  events_.OnDestroyPlayer(&copy);
}

void NetSession::OnHostMigrated(PeerId newHost) { hostId = newHost; }

void NetSession::OnReceive(PeerId from, const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = players_.find(from);
  // Messages from ids without a record are dropped. The lock stays held across the callback.
  if (it == players_.end()) return;
  events_.OnReceive(it->second.get(), static_cast<std::uint32_t>(size), data);
}

void NetSession::OnConnectFinished(ConnectResult result) {
  // inSession is set first, pending is lowered next and the result is stored last, so the main
  // thread sees the session state by the time it sees the result.
  if (result == ConnectResult::kConnected) inSession = 1;
  connectPending = false;
  connectResult_ = static_cast<int>(result);
}

void NetSession::OnSessionTerminated() {
  inSession = 0;
  events_.OnTerminate();
}
