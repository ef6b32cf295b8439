// What the frame update needs of network play: the network dialog's work, whether a session is open
// and the send of the own vehicle state. The network code implements it.
#pragma once

#include <cstdint>

#include "app/errors/framework_errors.h"

class FrameNetwork {
 public:
  virtual ~FrameNetwork() = default;
  // The frame's first step: the menu's request to show the network dialog, then the dialog's own
  // work (its status line at most once a second; `now` in ms). 1 when leaving full screen failed for
  // it: the frame ends.
  virtual HResult ServeDialog(std::uint32_t now) = 0;
  // Players in the session, the local player included; 0 while no session is open. The network
  // threads change the count, so an implementation reads it atomically.
  virtual int PlayerCount() const = 0;
  // Packs the own vehicle state and sends it to every player.
  virtual void SendVehicleState() = 0;
};
