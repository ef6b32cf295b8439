// What the menus need of the framework they run on: what every dialog request needs (DialogHost: the
// pause, the full-screen switch, the device reset and the error box), and besides its menu's check
// marks, the settings, input and frame interval that the commands change, the sound, the device
// dialog and the menus' own state that the application keeps. The application object implements it
// (app/program/app_menu_host.h); the model files and logs are ModelFiles' (model_files.h), which the
// menus take beside it.
#pragma once

#include <cstdint>

#include "app/errors/framework_errors.h"
#include "app/frame/dialog_request.h"

class RenderDevice;
class Sound;
class Ui;
struct AppSettings;
struct InputState;
struct MenuState;

class MenuHost : public DialogHost {
 public:
  // The window's menu: an item's check mark (nothing without a window).
  virtual void SetMenuChecked(std::uint16_t command, bool checked) = 0;

  virtual AppSettings& Settings() = 0;
  // The input the frames read; its request flags are the commands' requests.
  virtual InputState& Input() = 0;
  // Reads every input device and throws away what it brought (before and after a dialog).
  virtual void ClearInput() = 0;
  // Milliseconds between frame starts; 0: no limit.
  virtual std::uint32_t& FrameInterval() = 0;
  virtual Sound& GetSound() = 0;
  virtual Ui& GetUi() = 0;
  virtual RenderDevice* Device() = 0;
  virtual MenuState& Menus() = 0;

  // The framework's device dialog.
  virtual HResult ChooseNewDevice() = 0;
};
