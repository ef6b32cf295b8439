// The 39 input actions of the simulator, their numbers, names and default bindings, and the action map
// that binds keyboard keys and controller controls to them. Every device is mapped onto the same
// actions; the map is what the Configure Input dialog edits and what the settings file keeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/input/key_code.h"

class SettingsStore;

constexpr int kInputActionCount = 39;

enum class ActionKind : uint8_t { kAxis, kHat, kButton };

struct InputAction {
  uint32_t number;   // the action's number in events and in the settings file
  const char* name;  // as the configuration dialog shows it
  ActionKind kind;
  KeyCode defaultKey;  // kNoKey for axes and the hat
};

// In the action format's order: six axes, the hat, "Button 0"-"Button 16", "System 0"-"System 3",
// then Init, Reset, Show About, Zoom-in, Zoom-out, Reset View, Turn Up/Down/Left/Right and Y Force.
extern const std::array<InputAction, kInputActionCount> kInputActions;

// The index of the action with this number, or -1.
int ActionIndexForNumber(uint32_t number);

// One control of a game controller: an axis, a hat or a button, by its index on the device.
struct ControllerControl {
  enum class Kind : uint8_t { kNone, kAxis, kHat, kButton };
  Kind kind = Kind::kNone;
  uint8_t index = 0;
  friend bool operator==(const ControllerControl&, const ControllerControl&) = default;
};

// A controller control's text in the settings file and the dialog: "Axis 2", "Hat 0", "Button 5",
// "None"; and back (false for text that names no control).
std::string ControllerControlText(ControllerControl control);
bool ParseControllerControl(const std::string& text, ControllerControl& control);
// Whether a control may drive an action of the given kind: axes drive axes, hats the hat, buttons
// the button actions; kNone fits every action.
bool ControlFitsAction(ControllerControl control, ActionKind kind);

struct InputActionMap {
  std::array<KeyCode, kInputActionCount> keys{};                 // kNoKey: no key
  std::array<ControllerControl, kInputActionCount> controls{};  // the same for every controller
  friend bool operator==(const InputActionMap&, const InputActionMap&) = default;
};

// Keyboard keys as the action table gives them; controller axes 0-5 on the six axes, hat 0 on the
// hat and buttons 0-16 on "Button 0"-"Button 16".
InputActionMap DefaultActionMap();

// The map kept in the settings file, under "Input/Key<number>" and "Input/Control<number>". A value
// that is missing, unreadable or of the wrong kind for its action keeps the default binding.
InputActionMap LoadActionMap(const SettingsStore& store);
void SaveActionMap(SettingsStore& store, const InputActionMap& map);
