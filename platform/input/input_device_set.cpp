// The device manager: the keyboard, SDL's controllers, hot-plugging, and the map from controls to
// actions.
#include "platform/input/input_device_set.h"

#include <QGuiApplication>
#include <QWidget>

#include <SDL.h>

#include "platform/input/controller_values.h"
#include "platform/input/keyboard_input.h"
#include "platform/settings/settings_store.h"

namespace {

// The released value of an action: centred for the hat, 0 for axes and buttons. It seeds reported
// and is what ReleaseAll sends.
uint32_t NeutralValue(ActionKind kind) {
  return kind == ActionKind::kHat ? kHatCentred : 0;
}

}  // namespace

CInputDeviceSet::CInputDeviceSet() = default;

// The filter is removed from the application before keyboardFilter_ is destroyed, so no freed
// filter stays installed. The instance check covers an application that is already gone.
CInputDeviceSet::~CInputDeviceSet() {
  if (keyboardFilter_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(keyboardFilter_.get());
  }
  for (auto& device : devices_) {
    if (device->joystick != nullptr) SDL_JoystickClose(device->joystick);
  }
  devices_.clear();
  // The subsystem is quit only if Create started it, pairing the SDL_InitSubSystem call.
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// The keyboard is always added first, even without a window, so devices_.front() is the keyboard
// for KeyDown, KeyUp and ReleaseKeys. If SDL fails to start, the result is kNoControllers and the
// keyboard stays usable.
int32_t CInputDeviceSet::Create(QWidget* window, const InputActionMap& map) {
  map_ = map;
  AddDevice(InputDeviceKind::kKeyboard, "Keyboard");
  if (window != nullptr) {
    keyboardFilter_ = std::make_unique<KeyboardInput>(
        *this, window, ScanCodeKindForPlatform(QGuiApplication::platformName().toStdString()));
    QCoreApplication::instance()->installEventFilter(keyboardFilter_.get());
    // Starts from the window's current activation instead of the default of true.
    foreground_ = window->isActiveWindow();
  }

  // Only the joystick and controller subsystems: no SDL video, no SDL window, and SDL leaves the
  // process's signal handlers alone. Controllers deliver events whether or not SDL thinks it has the
  // focus; the foreground here is the main window's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return kNoControllers;
  controllersStarted_ = true;
  // Enables joystick events so that Poll receives them through SDL_PollEvent.
  SDL_JoystickEventState(SDL_ENABLE);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) AddController(i);
  return 0;
}

InputDevice& CInputDeviceSet::AddDevice(InputDeviceKind kind, std::string name) {
  auto device = std::make_unique<InputDevice>();
  device->kind = kind;
  device->name = std::move(name);
  // Because reported starts at each neutral value, a first release is dropped as unchanged and
  // only a first real press is buffered.
  for (int i = 0; i < kInputActionCount; ++i) device->reported[i] = NeutralValue(kInputActions[i].kind);
  device->state = std::make_unique<DeviceInputState>();
  devices_.push_back(std::move(device));
  return *devices_.back();
}

// Unplugged entries are skipped, so events for an unplugged instance reach no device while its
// last events are still waiting to be read.
InputDevice* CInputDeviceSet::FindController(int32_t instanceId) {
  for (auto& device : devices_) {
    if (device->kind == InputDeviceKind::kController && !device->unplugged &&
        device->instanceId == instanceId) {
      return device.get();
    }
  }
  return nullptr;
}

void CInputDeviceSet::AddController(int deviceIndex) {
  // Attached devices are announced again by SDL's start-up events; each instance is added once.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A negative id means SDL rejected the device index.
  if (id < 0 || FindController(id) != nullptr) return;
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  if (joystick == nullptr) return;
  const char* name = SDL_JoystickName(joystick);
  // SDL_JoystickName can return null, so a generic name is used then.
  InputDevice& device = AddDevice(InputDeviceKind::kController, name != nullptr ? name : "Controller");
  // The id is read from the opened joystick because events carry this instance id in their which
  // field.
  device.instanceId = SDL_JoystickInstanceID(joystick);
  device.joystick = joystick;
}

void CInputDeviceSet::UnplugController(int32_t instanceId) {
  InputDevice* device = FindController(instanceId);
  if (device == nullptr) return;
  // What the controller held is released, or it would stay held with nothing left to release it.
  ReleaseAll(*device);
  // The entry stays in devices_, marked unplugged, so the release events just queued can still be
  // read. RemoveUnpluggedDevices drops it afterwards.
  SDL_JoystickClose(device->joystick);
  device->joystick = nullptr;
  device->unplugged = true;
}

void CInputDeviceSet::RemoveUnpluggedDevices() {
  // The keyboard is never marked unplugged, so it stays at the front.
  std::erase_if(devices_, [](const auto& device) { return device->unplugged && device->queue.Empty(); });
}

// Only changes are buffered. Buttons are pushed as non-axis events so each press and release keeps
// its place, while axis and hat events are merged by the queue.
void CInputDeviceSet::ReportAction(InputDevice& device, int actionIndex, uint32_t value) {
  if (device.reported[actionIndex] == value) return;
  device.reported[actionIndex] = value;
  const InputAction& action = kInputActions[actionIndex];
  device.queue.Push({action.number, value}, action.kind != ActionKind::kButton);
}

void CInputDeviceSet::ReleaseAll(InputDevice& device) {
  for (int i = 0; i < kInputActionCount; ++i) ReportAction(device, i, NeutralValue(kInputActions[i].kind));
  // Clearing keysDown_ makes the next press of a key still physically held count as a new press
  // rather than a repeat.
  if (device.kind == InputDeviceKind::kKeyboard) keysDown_.fill(false);
}

void CInputDeviceSet::SetActionMap(const InputActionMap& map, bool reenumerate) {
  // Every action is released before the maps are swapped. Under the new map, a key or control held
  // now might no longer lead to the action it pressed.
  for (auto& device : devices_) ReleaseAll(*device);
  map_ = map;
  if (reenumerate) ZeroDeviceStates();
}

void CInputDeviceSet::ZeroDeviceStates() {
  for (auto& device : devices_) *device->state = DeviceInputState{};
}

void CInputDeviceSet::KeyDown(KeyCode key) {
  // Presses outside the foreground are dropped. KeyUp has no such check, but leaving the
  // foreground already cleared keysDown_, so a late release is ignored there.
  if (!foreground_ || key == kNoKey || keysDown_[key]) return;
  keysDown_[key] = true;
  for (int i = 0; i < kInputActionCount; ++i) {
    if (map_.keys[i] == key && kInputActions[i].kind == ActionKind::kButton) {
      // One key may be bound to several button actions; each is reported on the keyboard device at
      // the front.
      ReportAction(*devices_.front(), i, kButtonDown);
    }
  }
}

void CInputDeviceSet::KeyUp(KeyCode key) {
  if (key == kNoKey || !keysDown_[key]) return;
  keysDown_[key] = false;
  for (int i = 0; i < kInputActionCount; ++i) {
    if (map_.keys[i] == key && kInputActions[i].kind == ActionKind::kButton) {
      ReportAction(*devices_.front(), i, 0);
    }
  }
}

void CInputDeviceSet::ReleaseKeys() {
  if (!devices_.empty()) ReleaseAll(*devices_.front());
}

void CInputDeviceSet::SetForeground(bool foreground) {
  // Only a change from foreground to background releases anything; repeated false calls do nothing
  // more.
  if (foreground_ && !foreground) {
    for (auto& device : devices_) ReleaseAll(*device);
  }
  foreground_ = foreground;
}

// Drains every pending SDL event on each call. It does nothing if the joystick subsystem never
// started.
void CInputDeviceSet::Poll() {
  if (!controllersStarted_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleControllerEvent(&event);
}

void CInputDeviceSet::HandleControllerEvent(const void* sdlEvent) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
  // Calls report for every action bound to exactly this control; several actions may share one
  // control.
  const auto eachAction = [this](ControllerControl control, auto&& report) {
    for (int i = 0; i < kInputActionCount; ++i) {
      if (map_.controls[i] == control) report(i);
    }
  };
  switch (event.type) {
    // Plug events are handled before the foreground check so the device list stays current while
    // the window is in the background.
    case SDL_JOYDEVICEADDED:
      AddController(event.jdevice.which);
      return;
    case SDL_JOYDEVICEREMOVED:
      UnplugController(event.jdevice.which);
      return;
    default:
      break;
  }
  if (!foreground_) return;  // a device in the background buffers nothing
  switch (event.type) {
    case SDL_JOYAXISMOTION: {
      InputDevice* device = FindController(event.jaxis.which);
      if (device == nullptr) return;
      // SDL learns an axis's resting reading from its first report, which comes before any other.
      Sint16 rest = 0;
      // If SDL cannot give the initial state, the axis is treated as centred rather than as a
      // trigger.
      if (SDL_JoystickGetAxisInitialState(device->joystick, event.jaxis.axis, &rest) != SDL_TRUE) rest = 0;
      // A negative axis value wraps into uint32_t; for example, −474 is stored as 0xFFFFFE26.
      const auto value = static_cast<uint32_t>(AxisValueFromRaw(event.jaxis.value, rest));
      eachAction({ControllerControl::Kind::kAxis, event.jaxis.axis},
                 [&](int i) { ReportAction(*device, i, value); });
      return;
    }
    case SDL_JOYHATMOTION: {
      InputDevice* device = FindController(event.jhat.which);
      if (device == nullptr) return;
      const uint32_t value = HatValueFromBits(event.jhat.value);
      eachAction({ControllerControl::Kind::kHat, event.jhat.hat}, [&](int i) { ReportAction(*device, i, value); });
      return;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      InputDevice* device = FindController(event.jbutton.which);
      if (device == nullptr) return;
      // SDL_PRESSED maps to kButtonDown; any other state maps to 0.
      const uint32_t value = event.jbutton.state == SDL_PRESSED ? kButtonDown : 0;
      eachAction({ControllerControl::Kind::kButton, event.jbutton.button},
                 [&](int i) { ReportAction(*device, i, value); });
      return;
    }
    default:
      return;
  }
}

bool CInputDeviceSet::ConfigureDevices(QWidget* parent, SettingsStore* store, const ConfigureDialogRunner& run) {
  // The devices keep their states while the dialog is open: if it fails or is cancelled the frame
  // update goes on reading them as before.
  InputActionMap edited = map_;
  // An empty runner counts as a cancel, and map_ is untouched in both cases because only the copy
  // was edited.
  if (!run || !run(parent, edited)) return false;
  // Passing true zeroes each device's state after the release under the old map.
  SetActionMap(edited, true);
  if (store != nullptr) SaveActionMap(*store, edited);
  return true;
}
