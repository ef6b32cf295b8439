// vantor_net_peer: a headless network player for the multi-process tests and the load run. It hosts
// or joins a session through the simulator's own NetPlay, sends a small vehicle's state every 125 ms
// and prints what it sees, one line per event:
//   port <n>                  the port a host listens on (for --host 0)
//   joined <ms>               a join's time from Connect to admission
//   session ended             the session's network thread stopped before the run's end
//   players <id> <id> ...     the slots' ids after every change (join order)
//   host <id>                 the session's host, when it changes
//   state <id> <count> <x y z>  every 8th vehicle state received from a player (count: received so far;
//                             the first entry's position)
//   chat <line>               every chat line
//   rss <s> <kB>              resident memory every 10 s
//   stats ...                 at the end: messages sent and received, bytes received per second,
//                             state latency (ms), peak resident memory (kB), and the input dropped:
//                             failed socket calls, malformed datagrams and messages, refused joins,
//                             datagrams whose seal did not check
// Usage: vantor_net_peer (--host PORT | --join PORT) [--name NAME] [--seconds S] [--chat TEXT] [--ping]
//        [--resend S] [--quit-after S] [--wait-players N] [--at X Y Z]
// --at places the probe vehicle's root at X Y Z (metres) instead of carrying the send time in it.
// The chat line and the ping go out once the session has N players (2 by default); with --resend they
// go out again every S seconds, since the session sends them unguaranteed (a test that must see one
// arrive uses it). SIGTERM ends the run early as the end of --seconds does: the stats line, then 0.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <algorithm>
#include <thread>
#include <vector>

#include "net/net_messages.h"
#include "net/net_play.h"
#include "net/vehicle_state_send.h"
#include "platform/time/clock.h"
#include "platform/network/byte_io.h"

namespace {

// A state of three chips in one tree; the root's y carries the send time (ms modulo 1000000, exact in
// a float) so that the receiver can tell the latency on the same machine.
std::size_t BuildProbeState(std::uint32_t nowMs, const float* at, std::uint8_t* buffer) {
  std::memset(buffer, 0, 2 + 4 * kStateEntrySize);
  StoreU16(buffer, 0);
  std::uint8_t* e = buffer + 2;
  StoreU16(e, kAbsoluteEntryBase);
  const float x = at != nullptr ? at[0] : 1.0f;
  const float y = at != nullptr ? at[1] : static_cast<float>(nowMs % 1000000u);
  const float z = at != nullptr ? at[2] : 2.0f;
  std::memcpy(e + 4, &x, 4);
  std::memcpy(e + 8, &y, 4);
  std::memcpy(e + 12, &z, 4);
  for (int k = 1; k <= 3; ++k) {
    std::uint8_t* c = buffer + 2 + kStateEntrySize * k;
    StoreU16(c, 0);
    StoreU16(c + 2, 0x7FFF);
    c[4] = 1;
    c[15] = 100;  // w = 1
  }
  return 2 + 4 * kStateEntrySize;
}

// Milliseconds of the system's monotonic clock, the same in every process of the machine.
class MonotonicClock : public Clock {
 public:
  std::uint32_t Milliseconds() override {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  double Seconds() override { return Milliseconds() / 1000.0; }
  void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Resident memory now, from /proc.
long RssKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

volatile sig_atomic_t g_stopRequested = 0;

void RequestStop(int) { g_stopRequested = 1; }

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  bool host = false;
  int port = 0;
  std::string name = "Peer";
  double seconds = 5.0;
  double quitAfter = -1.0;
  std::string chat;
  bool ping = false;
  int waitPlayers = 2;
  double resend = 0.0;
  bool placed = false;
  float at[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--host" && hasValue) host = true, port = std::atoi(argv[++i]);
    else if (arg == "--join" && hasValue) port = std::atoi(argv[++i]);
    else if (arg == "--name" && hasValue) name = argv[++i];
    else if (arg == "--seconds" && hasValue) seconds = std::atof(argv[++i]);
    else if (arg == "--quit-after" && hasValue) quitAfter = std::atof(argv[++i]);
    else if (arg == "--chat" && hasValue) chat = argv[++i];
    else if (arg == "--ping") ping = true;
    else if (arg == "--resend" && hasValue) resend = std::atof(argv[++i]);
    else if (arg == "--wait-players" && hasValue) waitPlayers = std::atoi(argv[++i]);
    else if (arg == "--at" && i + 3 < argc) {
      placed = true;
      for (float& v : at) v = static_cast<float>(std::atof(argv[++i]));
    }
    else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigaction(SIGTERM, &stop, nullptr);

  MonotonicClock clock;
  PeerLimits limits;
  limits.bindAddress = "127.0.0.1";
  NetPlay net(clock, [](const std::string& text) { std::printf("box %s\n", text.c_str()); }, limits);
  net.dialogExists = true;
  if (host) {
    net.session.Host("Vantor", name, static_cast<std::uint32_t>(port));
    std::printf("port %u\n", net.session.BoundPort());
  }
  else net.session.Connect("127.0.0.1", name, static_cast<std::uint32_t>(port));

  std::uint64_t listVersion = 0, chatVersion = 0;
  std::uint32_t lastHost = 0;
  std::map<std::uint32_t, std::uint32_t> lastArrival;  // slot id -> arrival time seen
  std::map<std::uint32_t, long> counts;
  long sent = 0, received = 0;
  double latencySum = 0.0, latencyMax = 0.0;
  long latencyCount = 0;
  std::size_t bytesReceived = 0;
  bool chatSent = false, pingSent = false;
  double chatAt = 0.0, pingAt = 0.0;  // elapsed seconds at the last send
  const double limit = quitAfter >= 0.0 ? quitAfter : seconds;
  const auto start = std::chrono::steady_clock::now();
  std::uint32_t lastSend = 0;
  int rssReports = 0;
  bool joined = host, ended = false;
  const std::uint32_t joinStart = clock.Milliseconds();
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= limit || g_stopRequested != 0) break;
    if (elapsed >= 10.0 * (rssReports + 1)) std::printf("rss %d %ld\n", 10 * ++rssReports, RssKb());
    net.session.ReportConnectResult();
    const std::uint32_t now = clock.Milliseconds();
    if (!joined && net.session.localId.load() != 0) {
      joined = true;
      std::printf("joined %u\n", now - joinStart);
    }
    if (joined && !ended && !net.session.Peer().Running()) {
      ended = true;
      std::printf("session ended\n");
    }
    if (VehicleStateSendDue(lastSend, net.session.playerCount.load(), now)) {
      std::uint8_t buffer[kMaxVehicleStateSize];
      const std::size_t size = BuildProbeState(now, placed ? at : nullptr, buffer);
      net.session.SendToAll(buffer, static_cast<std::uint32_t>(size));
      ++sent;
    }
    const std::uint32_t hostId = net.session.hostId.load();
    if (hostId != lastHost && net.session.localId.load() != 0) {
      lastHost = hostId;
      std::printf("host %u\n", hostId);
    }
    if (net.PlayerListVersion() != listVersion) {
      listVersion = net.PlayerListVersion();
      std::string line = "players";
      std::lock_guard<std::mutex> guard(net.session.lock);
      for (const RemotePlayer& slot : net.remotePlayers->latest)
        if (slot.id != 0) line += " " + std::to_string(slot.id);
      std::printf("%s\n", line.c_str());
    }
    {
      std::lock_guard<std::mutex> guard(net.session.lock);
      for (const RemotePlayer& slot : net.remotePlayers->latest) {
        if (slot.id == 0 || slot.size == 0 || lastArrival[slot.id] == slot.arrivalTime) continue;
        lastArrival[slot.id] = slot.arrivalTime;
        ++received;
        bytesReceived += slot.size;
        const long count = ++counts[slot.id];
        const double sentAt = slot.entries[0].Position(1);
        double latency = static_cast<double>(slot.arrivalTime % 1000000u) - sentAt;
        if (latency < 0) latency += 1000000.0;
        if (latency < 10000.0) {
          latencySum += latency;
          latencyMax = std::max(latencyMax, latency);
          ++latencyCount;
        }
        if (count % 8 == 1)
          std::printf("state %u %ld %.2f %.2f %.2f\n", slot.id, count, slot.entries[0].Position(0),
                      slot.entries[0].Position(1), slot.entries[0].Position(2));
      }
    }
    if (net.session.localId.load() != 0 && net.session.playerCount.load() >= waitPlayers) {
      const std::uint32_t hostNow = net.session.hostId.load();
      if (resend > 0.0 && chatSent && elapsed - chatAt >= resend) chatSent = false;
      if (resend > 0.0 && pingSent && elapsed - pingAt >= resend) pingSent = false;
      if (!chat.empty() && !chatSent) {
        std::uint8_t buffer[512];
        const std::size_t size = BuildChatMessage(chat, buffer, sizeof buffer);
        net.session.SendToAll(buffer, static_cast<std::uint32_t>(size));
        net.AddChatLine(net.session.GetPlayerName(net.session.localId.load()), chat);
        chatSent = true;
        chatAt = elapsed;
      }
      if (ping && !pingSent && hostNow != net.session.localId.load()) {
        std::uint8_t request[kPingMessageSize];
        BuildPing(NetMessageType::kPingRequest, now, 0, 0, request);
        net.session.SendTo(hostNow, request, sizeof request);
        pingSent = true;
        pingAt = elapsed;
      }
    }
    if (net.chat.Version() != chatVersion) {
      // The ring shows the newest lines only: print the ones added since the last look, counted by the
      // version that comes with the text (more than the ring holds: the ones it still shows).
      std::uint64_t version = 0;
      const std::string text = net.chat.JoinedText(&version);
      std::vector<std::string> lines;
      for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
      const std::size_t fresh = static_cast<std::size_t>(std::min<std::uint64_t>(version - chatVersion, lines.size()));
      for (std::size_t i = lines.size() - fresh; i < lines.size(); ++i) std::printf("chat %s\n", lines[i].c_str());
      chatVersion = version;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double span = elapsed > 0 ? elapsed : 1;
  const PeerDropCounts dropped = net.session.Peer().Dropped();
  std::printf(
      "stats sent=%ld received=%ld bytes_per_s=%.0f wire_out_per_s=%.0f wire_in_per_s=%.0f latency_avg_ms=%.2f "
      "latency_max_ms=%.0f peak_rss_kb=%ld socket_errors=%llu malformed=%llu refused_joins=%llu "
      "bad_seals=%llu dropped_messages=%llu\n",
      sent, received, bytesReceived / span, net.session.Peer().WireBytesSent() / span,
      net.session.Peer().WireBytesReceived() / span, latencyCount ? latencySum / latencyCount : 0.0, latencyMax,
      PeakRssKb(), static_cast<unsigned long long>(dropped.socketErrors),
      static_cast<unsigned long long>(dropped.malformed), static_cast<unsigned long long>(dropped.refusedJoins),
      static_cast<unsigned long long>(dropped.badSeals), static_cast<unsigned long long>(net.droppedMessages.load()));
  net.session.Shutdown();
  return 0;
}
