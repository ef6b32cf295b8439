// The sequence every dialog request runs when the frame update carries it out (the menus' Model-Data
// and Setting dialogs, their file dialogs, and the network dialog), and what it needs of the framework
// it runs on (`DialogHost`). It sits here, below the menus and the bridges, so that both reach it.
#pragma once

#include <cstdint>
#include <functional>

#include "app/errors/framework_errors.h"

// The framework's side of a dialog request: its pause, its window mode and the switch between the
// two, the device reset after a dialog and its error box. The application implements it (the menus'
// host is one); tests record the calls.
class DialogHost {
 public:
  virtual ~DialogHost() = default;

  // 1 pauses the frame loop, 0 resumes (nestable).
  virtual void Pause(int pause) = 0;
  virtual bool Windowed() const = 0;
  virtual HResult SwitchFullScreen() = 0;
  // After a dialog: the device objects are made anew at the window's size, and a scene whose frame
  // loop is stopped gets one frame update, so that it shows its new state.
  virtual HResult ResetDevice() = 0;
  virtual HResult ShowErrorMessage(HResult code, ErrorKind kind) = 0;
};

// Leaves full screen for a dialog, noting in `wasFullScreen` whether it was. False when the switch
// failed: the error box has been shown.
bool LeaveFullScreen(DialogHost& host, bool& wasFullScreen);
// Back to full screen after a dialog when the window was; a failed switch shows the error box.
void ReturnToFullScreen(DialogHost& host, bool wasFullScreen);

// What every dialog request does: ends a recording or playback, clears `flag`, pauses, leaves full
// screen, runs `open` (which makes or shows the dialog), returns to full screen, resets the device and
// ends the pause. 1 when full screen could not be left: the error box has been shown, the pause has
// ended and `open` did not run.
HResult RunDialogRequest(DialogHost& host, std::int32_t& flag, const std::function<void()>& open);
