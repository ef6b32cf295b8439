// NetPlay: everything of network play that lives for the whole run: the session, the remote players'
// slots, the chat log and the player list that the network dialog shows, and the time of the last
// status refresh. The application object owns one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/chat_log.h"
#include "net/net_session.h"
#include "net/remote_player.h"

class Clock;
class World;

// One line of the dialog's player list: the colour, '*' for the local player, 'H' for the host, and
// the name cut at its last '#' ("%06X %c%c%s").
struct PlayerListLine {
  std::string text;
};

class NetPlay : private NetSessionEvents {
 public:
  // The session reports to OnNetReceive, RefreshPlayerList (create and destroy) and OnSessionTerminated.
  NetPlay(Clock& clock, NetSession::BoxCallback showBox, PeerLimits limits = {});
  ~NetPlay() override;  // shuts the session down before the slots go
  NetPlay(const NetPlay&) = delete;
  NetPlay& operator=(const NetPlay&) = delete;

  Clock& clock;
  NetSession session;
  // Read and written under session.lock.
  std::unique_ptr<RemoteSlots> remotePlayers = std::make_unique<RemoteSlots>();
  ChatLog chat;
  // Chat and ping messages count only while the dialog exists.
  std::atomic<bool> dialogExists{false};
  // Received messages dropped as malformed (too short, a bad vehicle state, an unknown type).
  std::atomic<std::uint64_t> droppedMessages{0};
  std::uint32_t lastNetStatus = 0;

  // The player list as the last refresh left it, and a counter that grows with every refresh.
  std::vector<std::string> PlayerLines() const;
  std::uint64_t PlayerListVersion() const;
  void SetPlayerLines(std::vector<std::string> lines);

  // The chat ring, when the dialog exists.
  void AddChatLine(std::string_view name, std::string_view text);

  // Packs the world's vehicle and sends it to every player.
  void SendVehicleState(const World& world);

 private:
  int OnReceive(NetPlayer* sender, std::uint32_t size, const std::uint8_t* data) override;
  int OnCreatePlayer(NetPlayer* player) override;
  int OnDestroyPlayer(NetPlayer* player) override;
  int OnTerminate() override;

  std::unique_ptr<std::uint8_t[]> stateBuffer_;  // kMaxVehicleStateSize bytes, main thread
  mutable std::mutex listMutex_;
  std::vector<std::string> playerLines_;
  std::uint64_t listVersion_ = 0;
};

// The receive callback (network thread, session lock held). Every size and index is checked: a
// malformed message is dropped whole, counted in droppedMessages, and changes nothing. Returns 0.
int OnNetReceive(NetPlay& net, NetPlayer* sender, std::uint32_t size, const std::uint8_t* data);
// The end-of-session callback: frees every slot. Returns 0.
int OnSessionTerminated(NetPlay& net);
// The create- and destroy-player callback: refills the slots from the session's players in join order
// and rebuilds the dialog's player list. Returns 0.
int RefreshPlayerList(NetPlay& net);

// True when a vehicle state message is well formed: 2 + 16 n bytes with n at most 532, every absolute
// entry naming a chip below 512 with finite coordinates.
bool VehicleStateIsValid(const std::uint8_t* data, std::size_t size);
