// What the frame update reads of the user: the Ctrl key and the mouse for the scripts, and the input
// devices into the application's InputState. The application's own implementation reads the real
// devices (app/program/app_frame_input.h); tests pass their own.
#pragma once

#include "app/frame/frame_state.h"
#include "platform/input/input_state.h"

class FrameInput {
 public:
  virtual ~FrameInput() = default;
  // The Ctrl key, the three mouse buttons and the cursor in client pixels, as they are now.
  virtual ScriptInputSample SampleScriptInput() = 0;
  // Reads every device into `input` (the frame's edges, held flags and axes).
  virtual void Update(InputState& input) = 0;
  // Reads every device and throws away what it brought: every held and edge flag cleared.
  virtual void Clear(InputState& input) = 0;
  // The Configure Input dialog; on return every device starts again from a zeroed state.
  virtual void ConfigureDevices() = 0;
};
