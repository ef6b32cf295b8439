// PeerSession: a peer-to-peer game session over UDP (ENet), in place of the desktop platform's peer
// session object. Every player links to every other player (full mesh); the host admits players,
// gives them ids in join order and announces them to the others; when the host leaves, the oldest
// remaining player (the lowest id) becomes host on every peer without a message. One network thread
// per session services the socket apart from the UI's event loop; every event reaches the owner on that
// thread through PeerEvents, and every call from the owner is queued to it, so no call blocks on the
// network.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/time/clock.h"

// A player's id: given by the host in join order, never reused within a session; 0 names nobody.
using PeerId = std::uint32_t;

// How a join ended.
enum class ConnectResult : std::uint8_t {
  kConnected,
  kSessionFull,   // the host already has its maximum of players
  kWrongProgram,  // the host runs another program or another version of the protocol
  kNoAnswer,      // no host answered within the connect time-out
  kCancelled,     // CancelConnect
  kFailed,        // the host name did not resolve, or no socket
};

// Identifies the program and its protocol; peers with another id are refused.
struct PeerProgramId {
  std::array<std::uint8_t, 16> guid{};
  std::uint16_t version = 1;
};

// Bounds and times of a session. The defaults are the program's; tests shorten the times.
struct PeerLimits {
  std::uint32_t maxPlayers = 30;            // the local player included
  // Places that hold no player heard from, and who makes room when they are taken: join_slots.h.
  // Slots without a player (handshakes under way, links that have not said who they are, links on
  // their way out): at most this many in all and this many from one address, each at most
  // pendingTimeoutMs.
  std::uint32_t maxPendingJoins = 16;
  std::uint32_t maxPendingPerAddress = 4;
  std::uint32_t pendingTimeoutMs = 5000;
  // Admitted players that have acknowledged nothing since their Hello: at most this many from one
  // address, each at most unheardTimeoutMs.
  std::uint32_t maxUnheardPerAddress = 4;
  std::uint32_t unheardTimeoutMs = 3000;
  std::uint32_t peerLinkTries = 3;          // a link to another player that fails is tried this often
  std::uint32_t connectTimeoutMs = 10000;   // a join that is not admitted this long fails
  std::uint32_t unreliableTimeoutMs = 200;  // an unguaranteed send still queued this long is dropped
  std::uint32_t linkTimeoutMinMs = 1000;    // a link silent for this long may be declared lost,
  std::uint32_t linkTimeoutMaxMs = 5000;    // and is after this long at the latest
  std::size_t maxMessageSize = 65536;       // larger application messages are neither sent nor received
  std::size_t maxQueuedSends = 4096;        // sends beyond this while the thread lags are dropped
  std::string bindAddress;                  // empty: every interface; "127.0.0.1" for loopback tests
};

// Called on the session's network thread, one event at a time.
class PeerEvents {
 public:
  virtual ~PeerEvents() = default;
  // A player joined, the local one included (reported first, before the others of the session).
  virtual void OnPlayerCreated(PeerId id, const std::string& name, bool local, bool host) = 0;
  virtual void OnPlayerDestroyed(PeerId id) = 0;
  virtual void OnHostMigrated(PeerId newHost) = 0;
  // An application message from an admitted player, at most maxMessageSize bytes.
  virtual void OnReceive(PeerId from, const std::uint8_t* data, std::size_t size) = 0;
  // The end of a Connect: kConnected once admitted (after the players' OnPlayerCreated), else why not.
  virtual void OnConnectFinished(ConnectResult result) = 0;
  // The session was lost from under the local player (the socket failed).
  virtual void OnSessionTerminated() = 0;
};

// What a session has dropped of its input so far. None of it ends the session.
struct PeerDropCounts {
  std::uint64_t socketErrors = 0;  // failed socket calls: a datagram too large to read, a failed receive or send
  std::uint64_t malformed = 0;     // datagrams and messages that are too short, do not decode or are not
                                   // the sender's to send
  std::uint64_t refusedJoins = 0;  // connection requests refused, and slots and unheard players pushed
                                   // out, by the bounds of join_slots.h
  std::uint64_t badSeals = 0;      // datagrams whose seal does not check (datagram_seal.h): forged,
                                   // replayed, for no link, or without one
};

enum class SendMode : std::uint8_t {
  kUnguaranteed,  // in sequence, may be lost, dropped when not sent within the time-out
  kGuaranteed,    // in sequence and resent until delivered
};

class PeerSession {
 public:
  // The clock gives the times of the time-outs; the network thread reads it as well as the caller.
  PeerSession(PeerEvents& events, Clock& clock, PeerProgramId program, PeerLimits limits = {});
  ~PeerSession();  // Close
  PeerSession(const PeerSession&) = delete;
  PeerSession& operator=(const PeerSession&) = delete;

  // Starts a session with the local player as its host, listening on `port`. False with `error` when
  // the port cannot be bound or a session is open already. The local player is reported before it
  // returns.
  bool Host(const std::string& sessionName, const std::string& playerName, std::uint16_t port,
            std::string& error);
  // Starts joining the session at hostName:port; returns at once (false only when a session is open).
  // The outcome arrives as OnConnectFinished.
  bool Connect(const std::string& hostName, std::uint16_t port, const std::string& playerName);
  // Ends a join that is still waiting for the host (OnConnectFinished(kCancelled)).
  void CancelConnect();
  // Leaves the session: tells the linked players, stops and joins the network thread. Nothing more is
  // reported after it returns. A closed session can host or connect again.
  void Close();

  // Queues an application message to one player, or to every other player for id 0. The local player
  // never receives its own message. Messages larger than maxMessageSize are dropped.
  void Send(PeerId to, const std::uint8_t* data, std::size_t size, SendMode mode);

  bool Running() const { return running_.load(); }
  PeerId LocalId() const { return localId_.load(); }
  PeerId HostId() const { return hostId_.load(); }
  // The players in join order (ascending ids), the local one included.
  std::vector<PeerId> Players() const;
  // Empty for an unknown id.
  std::string PlayerName(PeerId id) const;
  std::string SessionName() const;
  // Where the host can be reached: the host's own addresses while hosting, else the address the host
  // was reached at (the port is BoundPort while hosting).
  std::vector<std::string> HostAddresses() const;
  std::uint16_t BoundPort() const { return boundPort_.load(); }
  // UDP payload bytes sent and received by this session so far (ENet's headers included).
  std::uint64_t WireBytesSent() const { return wireSent_.load(); }
  std::uint64_t WireBytesReceived() const { return wireReceived_.load(); }
  PeerDropCounts Dropped() const {
    return {socketErrors_.load(), malformed_.load(), refusedJoins_.load(), badSeals_.load()};
  }

 private:
  struct Impl;
  struct Command {
    PeerId to = 0;
    SendMode mode = SendMode::kUnguaranteed;
    std::uint32_t queuedMs = 0;
    std::vector<std::uint8_t> bytes;
  };
  struct PlayerRecord {
    std::string name;
    std::string address;  // "a.b.c.d:port" as the host sees the player
  };

  void Start(std::unique_ptr<Impl> impl);
  void Run();
  void Stop();

  PeerEvents& events_;
  Clock& clock_;
  PeerProgramId program_;
  PeerLimits limits_;

  std::unique_ptr<Impl> impl_;  // owned by the network thread while it runs
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> cancelRequested_{false};
  std::atomic<PeerId> localId_{0};
  std::atomic<PeerId> hostId_{0};
  std::atomic<std::uint16_t> boundPort_{0};
  std::atomic<std::uint64_t> wireSent_{0};
  std::atomic<std::uint64_t> wireReceived_{0};
  std::atomic<std::uint64_t> socketErrors_{0};
  std::atomic<std::uint64_t> malformed_{0};
  std::atomic<std::uint64_t> refusedJoins_{0};
  std::atomic<std::uint64_t> badSeals_{0};

  mutable std::mutex mutex_;  // guards everything below
  std::deque<Command> commands_;
  std::map<PeerId, PlayerRecord> players_;
  std::string sessionName_;
  std::string hostAddress_;  // while joined: where the host was reached
  bool hosting_ = false;

  friend struct PeerSessionAccess;
};
