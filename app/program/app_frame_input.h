// The frame update's input on the application's own devices: the keyboard and controllers of its
// CInputDeviceSet, the Ctrl key and the mouse from the window system.
#pragma once

#include "app/frame/frame_input.h"

class CSimApplication;

class AppFrameInput : public FrameInput {
 public:
  explicit AppFrameInput(CSimApplication& app) : app_(app) {}

  ScriptInputSample SampleScriptInput() override;
  void Update(InputState& input) override;
  void Clear(InputState& input) override;
  void ConfigureDevices() override;

 private:
  CSimApplication& app_;
};
