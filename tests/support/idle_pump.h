// Event pumps for tests that drive the frame loop by hand.
#pragma once

#include "platform/ui/event_pump.h"

// A pump with no window system behind it: nothing to handle, nothing to wait for.
class IdlePump : public EventPump {
 public:
  void ProcessPending() override {}
  void WaitForEvents(int) override {}
};
