// Fuzzes what arrives from other players: every input is taken as an application message from a player
// who owns a slot, then drawn from, is also decoded as each of the peer layer's control messages, and is
// screened as a datagram at the session's socket.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/net_play.h"
#include "net/remote_vehicle_pose.h"
#include "platform/time/clock.h"
#include "platform/network/datagram_screen.h"
#include "platform/network/peer_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ManualClock clock(1000);
  static NetPlay net(clock, {});
  static RemotePose pose;
  static NetPlayer sender = [] {
    NetPlayer p;
    p.id = 7;
    std::strcpy(p.name, "Fuzz#123456");
    return p;
  }();
  net.dialogExists = true;
  net.remotePlayers->latest[0].id = sender.id;
  {
    std::lock_guard<std::mutex> guard(net.session.lock);
    OnNetReceive(net, &sender, static_cast<std::uint32_t>(size), data);
    clock.Advance(60);
    ComputeRemotePose(net.remotePlayers->latest[0], net.remotePlayers->previous[0], clock.Milliseconds(), {}, pose);
  }

  peer_wire::Hello hello;
  peer_wire::Welcome welcome;
  peer_wire::Joined joined;
  peer_wire::PeerHello peerHello;
  peer_wire::RefuseReason reason;
  std::uint32_t id = 0;
  peer_wire::Decode(data, size, hello);
  peer_wire::Decode(data, size, welcome);
  peer_wire::Decode(data, size, joined);
  peer_wire::Decode(data, size, peerHello);
  peer_wire::DecodeRefuse(data, size, reason);
  peer_wire::DecodeLeft(data, size, id);
  ClassifyDatagram(data, size);
  return 0;
}
