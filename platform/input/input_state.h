// The per-frame record of the user's input, the last values each device reported, and the values the
// scripts read. All three are plain records of 32-bit values.
#pragma once

#include <cstdint>
#include <type_traits>

constexpr int kModelKeyCount = 17;
constexpr int kSystemKeyCount = 4;
constexpr int kFrameActionCount = 11;  // Init ... Y Force
constexpr int kAxisFieldCount = 7;     // six axes and the hat

struct InputState {
  float rotateUpDown;     // action 2
  float rotateLeftRight;  // action 1
  float rotateInOut;      // action 3
  float rotateX;          // action 4
  float rotateY;          // action 5
  float rotateZ;          // action 6
  float hatSwitch;        // action 7
  int32_t buttonHeld[kModelKeyCount];  // "Button 0"-"Button 16"
  int32_t buttonEdge[kModelKeyCount];  // went down this frame
  int32_t systemHeld[kSystemKeyCount];
  int32_t systemEdge[kSystemKeyCount];
  // In the order Init, Reset, Show About, Zoom-in, Zoom-out, Reset View, Turn Up, Turn Down, Turn Left,
  // Turn Right, Y Force.
  int32_t actionHeld[kFrameActionCount];
  int32_t actionEdge[kFrameActionCount];
  // Set to 1 by menu commands, cleared by the frame update when it carries them out.
  int32_t requestConfigureInput;
  int32_t requestConfigDisplay;
  int32_t requestOpenChips;
  int32_t requestOpenLand;
  int32_t requestOpenGame;
  int32_t requestOpenScenario;
  int32_t requestCloseScenario;
  int32_t requestReloadChips;
  int32_t requestLoadLog;
  int32_t requestSaveLog;
};
static_assert(sizeof(InputState) == 81 * 4 && std::is_trivially_copyable_v<InputState>);

// The axis fields of InputState by slot (the order of its first seven fields).
inline float& AxisField(InputState& input, int slot) {
  switch (slot) {
    case 0: return input.rotateUpDown;
    case 1: return input.rotateLeftRight;
    case 2: return input.rotateInOut;
    case 3: return input.rotateX;
    case 4: return input.rotateY;
    case 5: return input.rotateZ;
    default: return input.hatSwitch;
  }
}

// The last value one device reported for each action, zeroed when the device is added, after a pause
// and after a new action map: the seven axis values in InputState's order, then the held flags of the
// 17 buttons, the 4 system keys and the 11 frame actions.
struct DeviceInputState {
  float axes[kAxisFieldCount];
  int32_t button[kModelKeyCount];
  int32_t system[kSystemKeyCount];
  int32_t action[kFrameActionCount];
};
static_assert(sizeof(DeviceInputState) == 39 * 4 && std::is_trivially_copyable_v<DeviceInputState>);

// What the scripts read: the six merged axes in action order ("Rotate left/right" first) and the hat,
// each truncated toward zero.
struct PublishedInput {
  int32_t analogAxes[6];
  int32_t hatSwitch;
};
