// vantor_net_hostile: a hostile sender for the load run. For a while it throws junk at a session's UDP
// port on 127.0.0.1: datagrams of 4,097 bytes and of 64 KB, random bytes, truncated headers, and
// forged connection requests that never finish their handshake, sent from one or several loopback
// addresses (127.0.0.2 and up; Linux routes all of 127/8 to the loopback device).
// Usage: vantor_net_hostile --port P [--seconds S] [--connects N] [--junk N] [--addresses K]
//   --connects  forged connection requests a second (default 1000)
//   --junk      other junk datagrams a second, the four kinds in turn (default 200)
//   --addresses how many source addresses the forged requests come from (default 1)
// At the end it prints: hostile sent=<datagrams> connects=<forged requests> failed=<sends that failed>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/hostile_datagrams.h"

int main(int argc, char** argv) {
  int port = 0, addresses = 1;
  double seconds = 10.0, connectsPerSecond = 1000.0, junkPerSecond = 200.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) port = std::atoi(argv[++i]);
    else if (arg == "--seconds" && hasValue) seconds = std::atof(argv[++i]);
    else if (arg == "--connects" && hasValue) connectsPerSecond = std::atof(argv[++i]);
    else if (arg == "--junk" && hasValue) junkPerSecond = std::atof(argv[++i]);
    else if (arg == "--addresses" && hasValue) addresses = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (port <= 0 || port > 65535 || addresses < 1 || addresses > 250) {
    std::fprintf(stderr,
                 "usage: vantor_net_hostile --port P [--seconds S] [--connects N] [--junk N] [--addresses K]\n");
    return 2;
  }
  const auto target = static_cast<std::uint16_t>(port);
  HostileSender junk("127.0.0.1", 7);
  std::vector<std::unique_ptr<HostileSender>> forgers;
  for (int k = 0; k < addresses; ++k) {
    const std::string address = "127.0.0." + std::to_string(2 + k);
    forgers.push_back(std::make_unique<HostileSender>(address.c_str(), 100u + static_cast<std::uint32_t>(k)));
    if (!forgers.back()->Ok()) {
      std::fprintf(stderr, "cannot bind %s\n", address.c_str());
      return 1;
    }
  }
  if (!junk.Ok()) return 1;

  long sent = 0, connects = 0, failed = 0, junkIndex = 0;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= seconds) break;
    // Catch up with both rates, then sleep a millisecond.
    while (connects < static_cast<long>(elapsed * connectsPerSecond)) {
      HostileSender& forger = *forgers[static_cast<std::size_t>(connects) % forgers.size()];
      failed += forger.Send(target, forger.SealedConnectRequest()) ? 0 : 1;
      ++connects;
      ++sent;
    }
    while (junkIndex < static_cast<long>(elapsed * junkPerSecond)) {
      std::vector<std::vector<std::uint8_t>> datagrams;
      switch (junkIndex % 4) {
        case 0: datagrams = {junk.RandomBytes(4097)}; break;
        case 1: datagrams = {junk.RandomBytes(HostileSender::kLargestDatagram)}; break;
        case 2: datagrams = {junk.RandomBytes(1 + static_cast<std::size_t>(junkIndex * 37 % 1400))}; break;
        default: datagrams = junk.TruncatedHeaders(); break;
      }
      for (const auto& d : datagrams) {
        failed += junk.Send(target, d) ? 0 : 1;
        ++sent;
      }
      ++junkIndex;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::printf("hostile sent=%ld connects=%ld failed=%ld\n", sent, connects, failed);
  return 0;
}
