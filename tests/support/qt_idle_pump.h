// An event pump for tests with real Qt windows: it handles whatever Qt has waiting and never blocks.
#pragma once

#include <QCoreApplication>

#include "platform/ui/event_pump.h"

class QtIdlePump : public EventPump {
 public:
  void ProcessPending() override { QCoreApplication::processEvents(); }
  void WaitForEvents(int) override { QCoreApplication::processEvents(); }
};
