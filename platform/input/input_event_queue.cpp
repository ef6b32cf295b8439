/*
 * A ring buffer per device: slots_ holds count_ events starting at first_, with positions wrapping
 * modulo kDeviceQueueSize.
 */
#include "platform/input/input_event_queue.h"

void InputEventQueue::Push(InputEvent event, bool isAxis) {
  if (isAxis) {
    // Scans the unread events for this action's axis slot and overwrites its value in place,
    // keeping its position in the queue.
    for (int i = 0; i < count_; ++i) {
      Slot& slot = slots_[(first_ + i) % kDeviceQueueSize];
      if (slot.isAxis && slot.event.action == event.action) {
        slot.event.value = event.value;
        return;
      }
    }
  }
  if (count_ == kDeviceQueueSize) {
    first_ = (first_ + 1) % kDeviceQueueSize;
    --count_;
  }
  slots_[(first_ + count_) % kDeviceQueueSize] = {event, isAxis};
  ++count_;
}

bool InputEventQueue::Pop(InputEvent& event) {
  if (count_ == 0) return false;
  event = slots_[first_].event;
  first_ = (first_ + 1) % kDeviceQueueSize;
  --count_;
  return true;
}
