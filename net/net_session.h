// NetSession: the simulator's one network session over PeerSession. It keeps a NetPlayer record per
// player, counts the players, follows the host, sends the application messages and hands received
// messages, arrivals, departures and the session's end to the NetSessionEvents it is given. They run
// on the session's network thread; OnReceive runs with `lock` held, and so does every reader of what it
// writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/net_player.h"
#include "platform/network/peer_session.h"

// The program's sessions: the application GUID {81A83B95-073B-45B4-A567-810F97F99B77} and the version
// of its protocol.
PeerProgramId AppProgramId();

// The texts of the boxes (caption "Vantor Network").
inline constexpr const char* kNetBoxCaption = "Vantor Network";
inline constexpr const char* kNetCreateSessionFailed = "Failed  to create session.";
inline constexpr const char* kNetPortFailed = "Failed setting port number.";
inline constexpr const char* kNetSessionFull =
    "The maximum number of players allotted for the session has been reached.";
inline constexpr const char* kNetConnectFailed = "Failed to connect session.";

// What a NetSession reports to its owner, on the session's network thread. The results are not looked at.
class NetSessionEvents {
 public:
  virtual ~NetSessionEvents() = default;
  // A message from a player that has a record; the session's lock is held.
  virtual int OnReceive(NetPlayer* sender, std::uint32_t size, const std::uint8_t* data) = 0;
  // A player's record was made (the local one included) or is about to go.
  virtual int OnCreatePlayer(NetPlayer* player) = 0;
  virtual int OnDestroyPlayer(NetPlayer* player) = 0;
  // The session was lost from under the local player.
  virtual int OnTerminate() = 0;
};

class NetSession : private PeerEvents {
 public:
  // Shows a warning box with the caption "Vantor Network"; main thread.
  using BoxCallback = std::function<void(const std::string& text)>;

  // The clock times the session's time-outs (PeerSession); `events` outlives the session.
  NetSession(Clock& clock, NetSessionEvents& events, BoxCallback showBox = {}, PeerLimits limits = {});
  ~NetSession() override;
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  static constexpr std::int32_t maxPlayers = 30;

  // Guards the player records and everything the receive callback writes.
  std::mutex lock;
  std::atomic<std::int32_t> playerCount{0};  // the local player included; 0 outside a session
  std::atomic<std::uint32_t> localId{0};
  std::atomic<std::uint32_t> hostId{0};
  std::atomic<std::int32_t> inSession{0};
  std::atomic<bool> connectPending{false};  // a Connect waits for the host's answer

  // Starts a session as its host; failures are shown in a box. The port is the user's number.
  void Host(const std::string& sessionName, const std::string& playerName, std::uint32_t port);
  // Starts joining a session and returns at once; ReportConnectResult shows how it ended.
  void Connect(const std::string& hostName, const std::string& playerName, std::uint32_t port);
  // Esc (main thread): ends a pending join. A join that has failed but is not reported yet counts as
  // pending too, since the dialog still shows the wait: neither shows a box.
  void CancelConnect();
  // Main thread, once a frame: shows the box of a join that failed since the last call.
  void ReportConnectResult();
  // Leaves the session and stands ready for the next one, which reports to the same events.
  void Restart();
  // Leaves the session for good (the final clean-up).
  void Shutdown();

  // Unguaranteed, in sequence, never to the sender, dropped when not sent within 200 ms. Both return 0.
  int SendToAll(const void* data, std::uint32_t size);
  int SendTo(std::uint32_t playerId, const void* data, std::uint32_t size);

  // Id 0 or an unknown player: the empty text.
  std::string GetPlayerName(std::uint32_t playerId);
  std::string GetSessionName();
  // The addresses at which the host can be reached, joined by " , ".
  std::string GetConnectionInfo();
  // The players' ids in join order, the local one included; at most maxPlayers.
  std::vector<std::uint32_t> EnumPlayers();
  // The UDP port the session listens on (the one the system chose for port 0); 0 outside a session.
  std::uint16_t BoundPort() const { return peer_->BoundPort(); }
  const PeerSession& Peer() const { return *peer_; }

 private:
  void OnPlayerCreated(PeerId id, const std::string& name, bool local, bool host) override;
  void OnPlayerDestroyed(PeerId id) override;
  void OnHostMigrated(PeerId newHost) override;
  void OnReceive(PeerId from, const std::uint8_t* data, std::size_t size) override;
  void OnConnectFinished(ConnectResult result) override;
  void OnSessionTerminated() override;
  void ClearPlayers();

  NetSessionEvents& events_;
  BoxCallback showBox_;
  PeerLimits limits_;
  std::unique_ptr<PeerSession> peer_;
  bool shutDown_ = false;
  bool connectCancelled_ = false;       // main thread: Esc since the last Connect
  std::atomic<int> connectResult_{-1};  // a finished join's ConnectResult not yet reported

  // Under `lock`.
  std::map<std::uint32_t, std::unique_ptr<NetPlayer>> players_;
};
