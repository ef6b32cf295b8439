// What the frame update needs of the network session: whether a session is open and the send of the
// own vehicle state. The network code implements it; without a session nothing is sent.
#pragma once

class FrameNetwork {
 public:
  virtual ~FrameNetwork() = default;
  // Players in the session, the local player included; 0 while no session is open. The network
  // threads change the count, so an implementation reads it atomically.
  virtual int PlayerCount() const = 0;
  // Packs the own vehicle state and sends it to every player.
  virtual void SendVehicleState() = 0;
};

// No network session: the count is always 0.
class NoFrameNetwork : public FrameNetwork {
 public:
  int PlayerCount() const override { return 0; }
  void SendVehicleState() override {}
};
