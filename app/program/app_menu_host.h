// The menus' host in the running program: MenuHost over the application object's own state and its
// framework. The application object owns one and hands it, with its ModelFiles, to the menus' commands
// and requests.
#pragma once

#include "app/menus/menu_host.h"

class CSimApplication;

class AppMenuHost final : public MenuHost {
 public:
  explicit AppMenuHost(CSimApplication& app) : app_(app) {}

  void SetMenuChecked(std::uint16_t command, bool checked) override;

  AppSettings& Settings() override;
  InputState& Input() override;
  void ClearInput() override;
  std::uint32_t& FrameInterval() override;
  Sound& GetSound() override;
  Ui& GetUi() override;
  RenderDevice* Device() override;
  MenuState& Menus() override;

  void Pause(int pause) override;
  bool Windowed() const override;
  HResult SwitchFullScreen() override;
  HResult ChooseNewDevice() override;
  HResult ResetDevice() override;
  HResult ShowErrorMessage(HResult code, ErrorKind kind) override;

 private:
  CSimApplication& app_;
};
