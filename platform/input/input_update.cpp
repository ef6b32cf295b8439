#include "platform/input/input_update.h"

#include <cmath>

#include "base/float_to_int.h"
#include "platform/input/input_device_set.h"

namespace {

// The held, edge and stored flags of a key or button action.
struct ButtonSlots {
  int32_t* held;
  int32_t* edge;
  int32_t* stored;
};

bool FindButtonSlots(uint32_t number, InputState& input, DeviceInputState& device, ButtonSlots& slots) {
  if (number >= 21 && number <= 37) {  // "Button 0"-"Button 16"
    const uint32_t i = number - 21;
    slots = {&input.buttonHeld[i], &input.buttonEdge[i], &device.button[i]};
    return true;
  }
  if (number >= 38 && number <= 41) {  // "System 0"-"System 3"
    const uint32_t i = number - 38;
    slots = {&input.systemHeld[i], &input.systemEdge[i], &device.system[i]};
    return true;
  }
  if (number >= 10 && number <= 20) {
    // Actions 10-14 and 16-20 in number order, then Y Force (15) last.
    const uint32_t i = number < 15 ? number - 10 : number == 15 ? 10 : number - 11;
    slots = {&input.actionHeld[i], &input.actionEdge[i], &device.action[i]};
    return true;
  }
  return false;
}

// The axis slot of actions 1-7: InputState holds "Rotate up/down" (2) before "Rotate left/right" (1).
int AxisSlot(uint32_t number) { return number == 1 ? 1 : number == 2 ? 0 : static_cast<int>(number) - 1; }

void ApplyEvent(const InputEvent& event, InputState& input, DeviceInputState& device) {
  if (event.action >= 1 && event.action <= 7) {
    // Axes are stored with their sign turned, so pushing toward the positive end reads negative; the
    // hat's centred value (all bits set) becomes 1.
    const int slot = AxisSlot(event.action);
    device.axes[slot] = -static_cast<float>(static_cast<int32_t>(event.value));
    AxisField(input, slot) = 0.0f;  // the merge refills it
    return;
  }
  ButtonSlots slots;
  if (!FindButtonSlots(event.action, input, device, slots)) return;
  const int32_t down = event.value == kButtonDown ? 1 : 0;
  if (down == 1 && *slots.stored == 0) *slots.edge = 1;
  *slots.held = down;
  *slots.stored = down;
}

template <typename Array>
void Zero(Array& values) {
  for (auto& value : values) value = 0;
}

}  // namespace

void UpdateInput(CInputDeviceSet* devices, InputState& input, PublishedInput& published) {
  if (devices == nullptr) return;
  Zero(input.buttonEdge);
  Zero(input.systemEdge);
  Zero(input.actionEdge);

  devices->Poll();
  for (auto& device : devices->Devices()) {
    InputEvent event;
    for (int n = 0; n < kEventsPerFrame && device->queue.Pop(event); ++n) ApplyEvent(event, input, *device->state);
  }

  for (auto& device : devices->Devices()) {
    for (int slot = 0; slot < kAxisFieldCount; ++slot) {
      float& field = AxisField(input, slot);
      const float stored = device->state->axes[slot];
      if (std::fabs(field) < std::fabs(stored)) field = stored;  // on a tie the earlier device stays
    }
    published.analogAxes[0] = FloatToInt<int32_t>(input.rotateLeftRight);
    published.analogAxes[1] = FloatToInt<int32_t>(input.rotateUpDown);
    published.analogAxes[2] = FloatToInt<int32_t>(input.rotateInOut);
    published.analogAxes[3] = FloatToInt<int32_t>(input.rotateX);
    published.analogAxes[4] = FloatToInt<int32_t>(input.rotateY);
    published.analogAxes[5] = FloatToInt<int32_t>(input.rotateZ);
    published.hatSwitch = FloatToInt<int32_t>(input.hatSwitch);
  }
  devices->RemoveUnpluggedDevices();
}

void ClearInputState(CInputDeviceSet* devices, InputState& input, PublishedInput& published) {
  UpdateInput(devices, input, published);
  Zero(input.buttonHeld);
  Zero(input.buttonEdge);
  Zero(input.systemHeld);
  Zero(input.systemEdge);
  Zero(input.actionHeld);
  Zero(input.actionEdge);
}
