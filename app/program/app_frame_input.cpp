/*
 * Supplies the frame update's input through the application object. The window's pointer and Ctrl
 * state become 0/1 script fields, updates and clears go to the application, and device
 * configuration runs while frames are paused.
 */
#include "app/program/app_frame_input.h"

#include "app/program/sim_application.h"
#include "platform/input/configure_input_dialog.h"
#include "platform/input/input_device_set.h"
#include "platform/input/input_update.h"
#include "platform/ui/main_window.h"
#include "platform/ui/pointer_state.h"

ScriptInputSample AppFrameInput::SampleScriptInput() {
  const PointerState pointer = ReadPointerState(app_.Window());
  ScriptInputSample sample;
  sample.ctrlHeld = pointer.ctrlHeld ? 1 : 0;
  sample.mouseLeft = pointer.left ? 1 : 0;
  sample.mouseRight = pointer.right ? 1 : 0;
  sample.mouseMiddle = pointer.middle ? 1 : 0;
  sample.mouseX = pointer.x;
  sample.mouseY = pointer.y;
  return sample;
}

void AppFrameInput::Update(InputState& input) { app_.UpdateInput(input); }

void AppFrameInput::Clear(InputState& input) { app_.ClearInputState(input); }

void AppFrameInput::ConfigureDevices() {
  CInputDeviceSet* devices = app_.InputDevices();
  if (devices == nullptr) return;
  // The pause holds frames for the whole dialog and is released only after the modal scope closes.
  app_.Pause(1);
  {
    Ui::ModalScope modal(app_.GetUi());
    devices->ConfigureDevices(app_.Window(), &app_.SettingsFile(), RunConfigureInputDialog);
  }
  app_.Pause(0);
}
