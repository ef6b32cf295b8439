/*
 * Answers each MenuHost request from the application object. Settings, input and the frame
 * interval come back as references into it, so menu commands change the running program directly,
 * and device and screen-mode requests call the framework methods of the same name.
 */
#include "app/program/app_menu_host.h"

#include "app/program/sim_application.h"
#include "platform/ui/main_window.h"

void AppMenuHost::SetMenuChecked(std::uint16_t command, bool checked) {
  // Without a main window, the check change is dropped.
  if (MainWindow* window = app_.Window()) window->SetChecked(command, checked);
}

AppSettings& AppMenuHost::Settings() { return app_.settings; }

InputState& AppMenuHost::Input() { return app_.input; }

void AppMenuHost::ClearInput() { app_.ClearInputState(app_.input); }

std::uint32_t& AppMenuHost::FrameInterval() { return app_.frameInterval; }

Sound& AppMenuHost::GetSound() { return app_.GetSound(); }

Ui& AppMenuHost::GetUi() { return app_.GetUi(); }

RenderDevice* AppMenuHost::Device() { return app_.Device(); }

MenuState& AppMenuHost::Menus() { return app_.Menus(); }

void AppMenuHost::Pause(int pause) { app_.Pause(pause); }

bool AppMenuHost::Windowed() const { return app_.windowed; }

HResult AppMenuHost::SwitchFullScreen() { return app_.SwitchFullScreen(); }

HResult AppMenuHost::ChooseNewDevice() { return app_.ChooseNewDevice(); }

HResult AppMenuHost::ResetDevice() { return app_.ResetDevice(); }

HResult AppMenuHost::ShowErrorMessage(HResult code, ErrorKind kind) { return app_.ShowErrorMessage(code, kind); }
