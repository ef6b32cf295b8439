// The requests that menu commands leave, as the frame update carries them out: the file dialogs and
// their work, the reload, the scenario, the device dialog and the two modeless dialogs. Each pauses
// the frame loop while it runs and leaves full screen for its dialog where the request needs that.
#pragma once

#include "app/errors/framework_errors.h"
#include "app/frame/frame_partners.h"

class MenuHost;
class ModelFiles;
struct InputState;

// The files that waited for the frame, then Config Display, Open Chips, Reload Chips, Open Land, Open
// Game, Close Scenario, Open Scenario, Save Log, in this order. True when the frame ends there (full
// screen could not be left).
bool PerformMenuRequests(MenuHost& app, ModelFiles& models, InputState& input);
// The Load Log request; true when there was one (the frame ends after it).
bool PerformLoadLogRequest(MenuHost& app, InputState& input);
// The Model-Data and Setting dialogs, each run as every dialog request is (RunDialogRequest,
// app/frame/dialog_request.h); 1 when full screen could not be left.
HResult PerformDialogRequests(MenuHost& app);

// The frame update's view of the three above.
class MenuRequests final : public FrameMenuRequests {
 public:
  MenuRequests(MenuHost& app, ModelFiles& models) : app_(app), models_(models) {}
  bool PerformRequests(InputState& input) override { return PerformMenuRequests(app_, models_, input); }
  bool PerformLoadLog(InputState& input) override { return PerformLoadLogRequest(app_, input); }
  HResult PerformDialogRequests() override { return ::PerformDialogRequests(app_); }

 private:
  MenuHost& app_;
  ModelFiles& models_;
};
