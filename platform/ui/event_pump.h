// The frame loop's access to the window system's event queue.
#pragma once

#include <cstdint>
#include <memory>

class QTimer;

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Handles every event that is waiting, without blocking.
  virtual void ProcessPending() = 0;
  // Blocks until at least one event was handled or the time ran out (negative: no time limit).
  virtual void WaitForEvents(int timeoutMs) = 0;
};

class QtEventPump : public EventPump {
 public:
  QtEventPump();
  ~QtEventPump() override;
  void ProcessPending() override;
  void WaitForEvents(int timeoutMs) override;

 private:
  std::unique_ptr<QTimer> wake_;
};
