// A NetSessionEvents that records what a NetSession reports, for the test thread to wait on.
#pragma once

#include <string>
#include <vector>

#include "net/net_session.h"
#include "tests/net/waited_record.h"

// Each callback hands its change to WaitedRecord's Push and returns 0; the lambdas capture by
// reference, so Push has to run them before the callback returns.
class RecordingNetEvents : public NetSessionEvents, public WaitedRecord {
 public:
  struct Received {
    std::uint32_t from;
    std::string name;
    std::string bytes;
  };

  int OnReceive(NetPlayer* sender, std::uint32_t size, const std::uint8_t* data) override {
    // Copies exactly `size` bytes, so zeros inside the data are kept, and it takes the sender's id
    // and name as they are at receipt.
    Push([&] { received.push_back({sender->id, sender->name, std::string(reinterpret_cast<const char*>(data), size)}); });
    return 0;
  }
  int OnCreatePlayer(NetPlayer* player) override {
    Push([&] { created.push_back(player->id); });
    return 0;
  }
  int OnDestroyPlayer(NetPlayer* player) override {
    Push([&] { destroyed.push_back(player->id); });
    return 0;
  }
  int OnTerminate() override {
    Push([&] { ++terminated; });
    return 0;
  }

  // Ids in the order the session reported them, with repeats kept.
  std::vector<std::uint32_t> created, destroyed;
  std::vector<Received> received;
  int terminated = 0;
};
