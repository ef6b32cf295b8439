// The sequence every dialog request runs, against a framework that records what it is asked: the
// pause around it, full screen left for the dialog and taken again, the device reset after it (which
// gives a stopped scene its one frame update), and the frame ended when full screen cannot be left.
#include "app/frame/dialog_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The framework's side, noting each call; the switches of the window mode fail as the test sets.
class RecordingDialogHost final : public DialogHost {
 public:
  void Pause(int pause) override { calls.push_back("Pause " + std::to_string(pause)); }
  bool Windowed() const override { return windowed; }
  HResult SwitchFullScreen() override {
    calls.push_back("SwitchFullScreen");
    if (++switches == failingSwitch) return kFail;
    windowed = !windowed;
    return kOk;
  }
  HResult ResetDevice() override {
    calls.push_back("ResetDevice");
    return kOk;
  }
  HResult ShowErrorMessage(HResult code, ErrorKind kind) override {
    calls.push_back(code == kErrResizeFailed && kind == ErrorKind::MustExit ? "ResizeFailedBox" : "OtherBox");
    return kOk;
  }

  bool windowed = true;
  int failingSwitch = 0;  // the number of the switch that fails; 0: none
  int switches = 0;
  std::vector<std::string> calls;
};

TEST(DialogRequest, PausesLeavesFullScreenOpensAndResetsTheDeviceInThisOrder) {
  const struct {
    const char* name;
    bool windowed;
    int failingSwitch;
    HResult result;
    bool opened;
    std::vector<std::string> calls;
  } rows[] = {
      {"windowed", true, 0, kOk, true, {"Pause 1", "open", "ResetDevice", "Pause 0"}},
      {"full screen", false, 0, kOk, true,
       {"Pause 1", "SwitchFullScreen", "open", "SwitchFullScreen", "ResetDevice", "Pause 0"}},
      // Full screen cannot be left: the box, the pause ended, no dialog, and the frame ends.
      {"full screen kept", false, 1, 1, false, {"Pause 1", "SwitchFullScreen", "ResizeFailedBox", "Pause 0"}},
      // The way back fails: the box, and the device is reset all the same.
      {"full screen not taken again", false, 2, kOk, true,
       {"Pause 1", "SwitchFullScreen", "open", "SwitchFullScreen", "ResizeFailedBox", "ResetDevice", "Pause 0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingDialogHost host;
    host.windowed = row.windowed;
    host.failingSwitch = row.failingSwitch;
    std::int32_t flag = 1;
    bool flagClearedBeforeOpen = false;
    const HResult result = RunDialogRequest(host, flag, [&] {
      flagClearedBeforeOpen = flag == 0;
      host.calls.push_back("open");
    });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(host.calls, row.calls);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(flagClearedBeforeOpen, row.opened);
  }
}

}  // namespace
