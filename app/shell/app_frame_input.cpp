/*
 * Serves the frame's input needs from the application: a snapshot of keys and mouse for scripts
 * taken from Qt, input updates and clears handed to the application, and the device configuration
 * dialog run while the application is paused.
 */
#include "app/shell/app_frame_input.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include "app/shell/sim_application.h"
#include "platform/input/configure_input_dialog.h"
#include "platform/input/input_device_set.h"
#include "platform/input/input_update.h"
#include "platform/ui/main_window.h"

ScriptInputSample AppFrameInput::SampleScriptInput() {
  ScriptInputSample sample;
  // Without a Qt application the sample keeps its defaults.
  if (QGuiApplication::instance() == nullptr) return sample;
  sample.ctrlHeld = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0 ? 1 : 0;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  sample.mouseLeft = (buttons & Qt::LeftButton) != 0 ? 1 : 0;
  sample.mouseRight = (buttons & Qt::RightButton) != 0 ? 1 : 0;
  sample.mouseMiddle = (buttons & Qt::MiddleButton) != 0 ? 1 : 0;
  if (MainWindow* window = app_.Window()) {
    // Coordinates are relative to the window's view when it has one, else to the window, and may
    // fall outside it.
    QWidget* client = window->View() != nullptr ? window->View() : window;
    const QPoint position = client->mapFromGlobal(QCursor::pos());
    sample.mouseX = position.x();
    sample.mouseY = position.y();
  }
  return sample;
}

void AppFrameInput::Update(InputState& input) { app_.UpdateInput(input); }

void AppFrameInput::Clear(InputState& input) { app_.ClearInputState(input); }

void AppFrameInput::ConfigureDevices() {
  CInputDeviceSet* devices = app_.inputDevices.get();
  // Without an input device set nothing is paused or shown.
  if (devices == nullptr) return;
  app_.Pause(1);
  {
    // The scope ends with this block, so the modal state closes before the pause is lifted.
    Ui::ModalScope modal(app_.GetUi());
    devices->ConfigureDevices(app_.Window(), &app_.SettingsFile(), RunConfigureInputDialog);
  }
  app_.Pause(0);
}
