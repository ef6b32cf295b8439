// The input device manager: the keyboard and every attached game controller, each with its own event
// buffer, all mapped onto the same actions through one action map. Controllers come from SDL's
// joystick subsystem (no SDL video) and may be plugged in and out at any time; the keyboard comes from
// Qt key events of the main window. Events are buffered only while the main window is in the
// foreground, and when it leaves the foreground every device reports its held controls released.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_actions.h"
#include "platform/input/input_event_queue.h"
#include "platform/input/input_state.h"
#include "platform/input/key_code.h"

struct _SDL_Joystick;
class QWidget;
class SettingsStore;
class KeyboardInput;

enum class InputDeviceKind : uint8_t { kKeyboard, kController };

struct InputDevice {
  InputDeviceKind kind = InputDeviceKind::kKeyboard;
  std::string name;
  int32_t instanceId = -1;            // SDL's joystick instance, controllers only
  _SDL_Joystick* joystick = nullptr;  // open while plugged in
  bool unplugged = false;             // kept until its last events have been read
  InputEventQueue queue;
  // The value last buffered for each action (by action index), so that a value is buffered only when
  // it changes and a lost foreground can release exactly what is held.
  std::array<uint32_t, kInputActionCount> reported{};
  // The last value this device reported for each action, as the input update keeps it.
  std::unique_ptr<DeviceInputState> state;
};

// Runs the configuration dialog on a copy of the map; true when the user accepted the edited map.
using ConfigureDialogRunner = std::function<bool(QWidget* parent, InputActionMap& map)>;

// Result of Create when SDL's joystick subsystem did not start: the keyboard still works.
constexpr int32_t kNoControllers = 1;

class CInputDeviceSet {
 public:
  CInputDeviceSet();
  ~CInputDeviceSet();
  CInputDeviceSet(const CInputDeviceSet&) = delete;
  CInputDeviceSet& operator=(const CInputDeviceSet&) = delete;

  // Adds the keyboard and every attached controller, each with a zeroed device state, under `map`.
  // With a window, installs the keyboard's event filter on the application for that window (it sees
  // key presses before Qt's shortcuts do) and follows the window's activation. Without one (tests),
  // the set is in the foreground and keys come through KeyDown/KeyUp.
  int32_t Create(QWidget* window, const InputActionMap& map);

  const InputActionMap& ActionMap() const { return map_; }
  // Replaces the map. Every device first reports its held controls released under the old one; with
  // reenumerate each device also starts again from a zeroed state.
  void SetActionMap(const InputActionMap& map, bool reenumerate);

  // The devices in reading order: the keyboard first, then controllers in the order they arrived.
  std::vector<std::unique_ptr<InputDevice>>& Devices() { return devices_; }

  // Takes SDL's pending controller events into the devices' buffers and handles hot-plugging.
  void Poll();
  // Drops controllers that were unplugged once their buffers have been read empty.
  void RemoveUnpluggedDevices();
  // Zeroes every device's state (a pause: a key still held then gives a new edge on its next event).
  void ZeroDeviceStates();

  // Keyboard input by key position. A press of a key already down (auto-repeat, or the press that
  // follows a shortcut override) is not buffered again; a release of a key not down is ignored.
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  // Releases every held key (the keyboard focus went to a popup menu).
  void ReleaseKeys();
  // Leaving the foreground releases every held control of every device; events are buffered again
  // once it returns.
  void SetForeground(bool foreground);
  bool Foreground() const { return foreground_; }

  // Runs the configuration dialog. Only when the user accepts are the edited map applied, every
  // device started again from a zeroed state and the map written to `store` (when given); on cancel
  // nothing changes. Returns whether the map was accepted.
  bool ConfigureDevices(QWidget* parent, SettingsStore* store, const ConfigureDialogRunner& run);

 private:
  InputDevice& AddDevice(InputDeviceKind kind, std::string name);
  void AddController(int deviceIndex);
  void UnplugController(int32_t instanceId);
  InputDevice* FindController(int32_t instanceId);
  void ReportAction(InputDevice& device, int actionIndex, uint32_t value);
  void ReleaseAll(InputDevice& device);
  void HandleControllerEvent(const void* sdlEvent);

  InputActionMap map_ = DefaultActionMap();
  std::vector<std::unique_ptr<InputDevice>> devices_;
  std::array<bool, 256> keysDown_{};
  bool foreground_ = true;
  bool controllersStarted_ = false;
  std::unique_ptr<KeyboardInput> keyboardFilter_;
};
