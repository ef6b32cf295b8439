// The dialog-request sequence.
#include "app/frame/dialog_request.h"

#include "model/log_replay.h"

namespace {

// Tells the caller to skip the rest of the frame; kOk means the dialog ran.
constexpr HResult kFrameEnds = 1;

}  // namespace

bool LeaveFullScreen(DialogHost& host, bool& wasFullScreen) {
  wasFullScreen = !host.Windowed();
  if (!wasFullScreen) return true;
  if (Failed(host.SwitchFullScreen())) {
    host.ShowErrorMessage(kErrResizeFailed, ErrorKind::MustExit);
    return false;
  }
  return true;
}

void ReturnToFullScreen(DialogHost& host, bool wasFullScreen) {
  if (wasFullScreen && Failed(host.SwitchFullScreen())) host.ShowErrorMessage(kErrResizeFailed, ErrorKind::MustExit);
}

// The pause brackets everything: it starts before the window switch and ends only after the device
// reset, and a failed switch still ends it, so each Pause(1) meets one Pause(0).
HResult RunDialogRequest(DialogHost& host, std::int32_t& flag, const std::function<void()>& open) {
  EndReplay();
  flag = 0;
  host.Pause(1);
  bool wasFullScreen = false;
  if (!LeaveFullScreen(host, wasFullScreen)) {
    host.Pause(0);
    return kFrameEnds;
  }
  open();
  ReturnToFullScreen(host, wasFullScreen);
  host.ResetDevice();
  host.Pause(0);
  return kOk;
}
