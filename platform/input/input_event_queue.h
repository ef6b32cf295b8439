// A device's buffer of input events: at most 32 waiting, read at most 10 a frame by the input update.
#pragma once

#include <array>
#include <cstdint>

constexpr int kDeviceQueueSize = 32;
constexpr int kEventsPerFrame = 10;

// Event values: buttons and keys 0x80 down, 0 up; axes -1000 to 1000; the hat the direction in
// hundredths of a degree clockwise from forward, or kHatCentred.
constexpr uint32_t kButtonDown = 0x80;
constexpr uint32_t kHatCentred = 0xFFFFFFFF;

struct InputEvent {
  uint32_t action;  // the action's number
  uint32_t value;
};

class InputEventQueue {
 public:
  // Appends an event. A new value of an axis or the hat that still has an unread event replaces that
  // event's value: only an axis's latest position matters, and a moving stick would otherwise fill the
  // buffer within a frame or two and push out button events. When the buffer is full the oldest event
  // is dropped, so that the latest state of every control (a release above all) still arrives.
  void Push(InputEvent event, bool isAxis);
  bool Pop(InputEvent& event);
  void Clear() { count_ = 0; }
  int Size() const { return count_; }
  bool Empty() const { return count_ == 0; }

 private:
  struct Slot {
    InputEvent event;
    bool isAxis;
  };
  std::array<Slot, kDeviceQueueSize> slots_{};
  int first_ = 0;
  int count_ = 0;
};
