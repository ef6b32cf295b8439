// The action table and the action map with its place in the settings file.
#include "platform/input/input_actions.h"

#include <charconv>
#include <string_view>

#include "platform/settings/settings_store.h"

namespace {

// Short aliases keep each row of the action table on one line.
constexpr ActionKind A = ActionKind::kAxis;
constexpr ActionKind B = ActionKind::kButton;

}  // namespace

// Rows follow the action format's order, not numeric order (numbers 10–20 come after 41). An
// action's index therefore differs from its number, and ActionIndexForNumber converts between
// them.
const std::array<InputAction, kInputActionCount> kInputActions = {{
    {1, "Rotate left/right", A, kNoKey},
    {2, "Rotate up/down", A, kNoKey},
    {3, "Rotate in/out", A, kNoKey},
    {4, "Rotate X", A, kNoKey},
    {5, "Rotate Y", A, kNoKey},
    {6, "Rotate Z", A, kNoKey},
    {7, "HatSwitch", ActionKind::kHat, kNoKey},
    {21, "Button 0", B, 0xC8},   // Up arrow
    {22, "Button 1", B, 0xD0},   // Down arrow
    {23, "Button 2", B, 0xCB},   // Left arrow
    {24, "Button 3", B, 0xCD},   // Right arrow
    {25, "Button 4", B, 0x2C},   // Z
    {26, "Button 5", B, 0x2D},   // X
    {27, "Button 6", B, 0x2E},   // C
    {28, "Button 7", B, 0x1E},   // A
    {29, "Button 8", B, 0x1F},   // S
    {30, "Button 9", B, 0x20},   // D
    {31, "Button 10", B, 0x2F},  // V
    {32, "Button 11", B, 0x30},  // B
    {33, "Button 12", B, 0x21},  // F
    {34, "Button 13", B, 0x22},  // G
    {35, "Button 14", B, 0x10},  // Q
    {36, "Button 15", B, 0x11},  // W
    {37, "Button 16", B, 0x12},  // E
    {38, "System 0", B, 0x23},   // H
    {39, "System 1", B, 0x24},   // J
    {40, "System 2", B, 0x31},   // N
    {41, "System 3", B, 0x32},   // M
    {10, "Init", B, 0x16},        // U
    {11, "Reset", B, 0x13},       // R
    {12, "Show About", B, 0x14},  // T
    {13, "Zoom-in", B, 0x17},     // I
    {14, "Zoom-out", B, 0x18},    // O
    {16, "Reset View", B, 0x19},  // P
    {17, "Turn Up", B, 0x25},     // K
    {18, "Turn Down", B, 0x26},   // L
    {19, "Turn Left", B, 0x33},   // comma
    {20, "Turn Right", B, 0x34},  // full stop
    {15, "Y Force", B, 0x15},     // Y
}};

// Linear search over every row. Numbers that no row has, such as 8 or 9, give -1.
int ActionIndexForNumber(uint32_t number) {
  for (int i = 0; i < kInputActionCount; ++i) {
    if (kInputActions[i].number == number) return i;
  }
  return -1;
}

std::string ControllerControlText(ControllerControl control) {
  switch (control.kind) {
    case ControllerControl::Kind::kAxis: return "Axis " + std::to_string(control.index);
    case ControllerControl::Kind::kHat: return "Hat " + std::to_string(control.index);
    case ControllerControl::Kind::kButton: return "Button " + std::to_string(control.index);
    case ControllerControl::Kind::kNone: break;
  }
  // Reached for kNone and for any kind value outside the enum.
  return "None";
}

bool ParseControllerControl(const std::string& text, ControllerControl& control) {
  // Only the exact text "None" matches; "none" or " None" matches no prefix either and yields
  // false.
  if (text == "None") {
    control = {};
    return true;
  }
  struct Prefix {
    std::string_view text;
    ControllerControl::Kind kind;
  };
  constexpr Prefix kPrefixes[] = {{"Axis ", ControllerControl::Kind::kAxis},
                                  {"Hat ", ControllerControl::Kind::kHat},
                                  {"Button ", ControllerControl::Kind::kButton}};
  for (const Prefix& prefix : kPrefixes) {
    // Each prefix includes its trailing space, so "Axis5" matches nothing. "Axis  5" passes the
    // prefix test but then fails in from_chars, which does not skip spaces.
    if (!std::string_view(text).starts_with(prefix.text)) continue;
    const char* first = text.data() + prefix.text.size();
    const char* last = text.data() + text.size();
    uint8_t index = 0;
    // Parsing into uint8_t rejects numbers above 255 as out of range and rejects a sign as
    // invalid, so "Button 300" and "Axis -1" both fail.
    auto [end, error] = std::from_chars(first, last, index);
    // end != last rejects trailing text such as "Hat 0x". first == last rejects a prefix with no
    // number after it.
    if (error != std::errc() || end != last || first == last) return false;
    control = {prefix.kind, index};
    return true;
  }
  return false;
}

bool ControlFitsAction(ControllerControl control, ActionKind kind) {
  switch (control.kind) {
    case ControllerControl::Kind::kNone: return true;
    case ControllerControl::Kind::kAxis: return kind == ActionKind::kAxis;
    case ControllerControl::Kind::kHat: return kind == ActionKind::kHat;
    case ControllerControl::Kind::kButton: return kind == ActionKind::kButton;
  }
  // Reached only for a kind value outside the enum.
  return false;
}

// Axes get consecutive axis indices in table order (0–5), and the hat gets hat 0. System keys and
// the frame actions keep the kNone set by the map's value-initialisation.
InputActionMap DefaultActionMap() {
  InputActionMap map;
  uint8_t axis = 0;
  uint8_t button = 0;
  for (int i = 0; i < kInputActionCount; ++i) {
    const InputAction& action = kInputActions[i];
    map.keys[i] = action.defaultKey;
    if (action.kind == ActionKind::kAxis) {
      map.controls[i] = {ControllerControl::Kind::kAxis, axis++};
    } else if (action.kind == ActionKind::kHat) {
      map.controls[i] = {ControllerControl::Kind::kHat, 0};
    } else if (action.number >= 21 && action.number <= 37) {  // the 17 model keys
      map.controls[i] = {ControllerControl::Kind::kButton, button++};
    }
  }
  return map;
}

// Starting from the defaults means any entry the store lacks keeps its default binding. An
// unreadable store returns the defaults unchanged.
InputActionMap LoadActionMap(const SettingsStore& store) {
  InputActionMap map = DefaultActionMap();
  if (!store.CanRead()) return map;
  for (int i = 0; i < kInputActionCount; ++i) {
    const InputAction& action = kInputActions[i];
    const std::string number = std::to_string(action.number);
    // Only button actions have a key setting; axes and the hat keep kNoKey.
    if (action.kind == ActionKind::kButton) {
      uint32_t key = 0;
      ReadRegInt(store, "Input/Key" + number, key, map.keys[i]);
      // A stored number above 0xFF does not fit a KeyCode and is ignored, leaving the key already
      // in the map.
      if (key <= 0xFF) map.keys[i] = static_cast<KeyCode>(key);
    }
    std::string text;
    ControllerControl control;
    // All three checks must pass. For example, "Button 3" stored for an axis action parses
    // correctly but fails ControlFitsAction, so the default stays.
    if (store.ReadText("Input/Control" + number, text) && ParseControllerControl(text, control) &&
        ControlFitsAction(control, action.kind)) {
      map.controls[i] = control;
    }
  }
  return map;
}

// Every action's control is written, "None" included. Without that, a cleared binding would come
// back as the default on the next load, because loading starts from the defaults.
void SaveActionMap(SettingsStore& store, const InputActionMap& map) {
  if (!store.CanWrite()) return;
  for (int i = 0; i < kInputActionCount; ++i) {
    const InputAction& action = kInputActions[i];
    const std::string number = std::to_string(action.number);
    if (action.kind == ActionKind::kButton) WriteRegInt(store, "Input/Key" + number, map.keys[i]);
    store.WriteText("Input/Control" + number, ControllerControlText(map.controls[i]));
  }
  store.Sync();
}
