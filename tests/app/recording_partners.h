// One recording fake for each part of a frame that the frame update and the frame drawing hand over
// to: each writes one line per call to the test's note and answers as the test sets it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/draw/frame_drawing_partners.h"
#include "app/frame/frame_partners.h"

namespace recording {

// Where a fake writes its calls.
using Note = std::function<void(const std::string& call)>;

inline const char* StepName(FrameStep step) {
  switch (step) {
    case FrameStep::kNetworkDialog: return "NetworkDialog";
    case FrameStep::kScriptInput: return "ScriptInput";
    case FrameStep::kSendVehicleState: return "SendVehicleState";
    case FrameStep::kCourseCheckpoints: return "CourseCheckpoints";
    case FrameStep::kBreakGrace: return "BreakGrace";
    case FrameStep::kReadInput: return "ReadInput";
    case FrameStep::kRequests: return "Requests";
    case FrameStep::kLogCommand: return "LogCommand";
    case FrameStep::kLoadLog: return "LoadLog";
    case FrameStep::kDialogRequests: return "DialogRequests";
    case FrameStep::kActions: return "Actions";
    case FrameStep::kKeys: return "Keys";
    case FrameStep::kDrift: return "Drift";
    case FrameStep::kActuators: return "Actuators";
    case FrameStep::kJetNote: return "JetNote";
    case FrameStep::kCourseCountdown: return "CourseCountdown";
    case FrameStep::kWorldStep: return "WorldStep";
    case FrameStep::kImpactNotes: return "ImpactNotes";
    case FrameStep::kReplayCounter: return "ReplayCounter";
    case FrameStep::kTicks: return "Ticks";
  }
  return "?";
}

// The frame update's partners.

class Trace final : public FrameTrace {
 public:
  explicit Trace(Note note) : note_(std::move(note)) {}
  void Reached(FrameStep step) override { note_(StepName(step)); }

 private:
  Note note_;
};

class Courses final : public FrameCourses {
 public:
  explicit Courses(Note note) : note_(std::move(note)) {}
  void RunCourseCheckpoints() override { note_("course checkpoints"); }
  float CourseStartHeading(std::int32_t course) override {
    note_("start heading of course " + std::to_string(course));
    return startHeading;
  }
  float startHeading = 0.0f;  // degrees

 private:
  Note note_;
};

class MenuRequests final : public FrameMenuRequests {
 public:
  explicit MenuRequests(Note note) : note_(std::move(note)) {}
  bool PerformRequests(InputState&) override {
    note_("menu requests");
    return endFrameAtRequests;
  }
  bool PerformLoadLog(InputState&) override {
    note_("load log request");
    return logLoaded;
  }
  HResult PerformDialogRequests() override {
    note_("dialog requests");
    return dialogResult;
  }
  bool endFrameAtRequests = false;
  bool logLoaded = false;
  HResult dialogResult = kOk;

 private:
  Note note_;
};

class Replay final : public FrameReplay {
 public:
  explicit Replay(Note note) : note_(std::move(note)) {}
  void RunLogCommand() override { note_("log command"); }
  void EndReplay() override { note_("end replay"); }
  // The live value, or while `replayed` is set that value for every key (noted once, for key 0).
  std::int32_t RecordOrReplayKey(int key, std::int32_t live) override {
    if (!replayed) return live;
    if (key == 0) note_("replayed keys");
    return *replayed;
  }
  void AdvanceReplay() override { note_("advance replay"); }
  std::optional<std::int32_t> replayed;

 private:
  Note note_;
};

class Scripts final : public FrameScripts {
 public:
  explicit Scripts(Note note) : note_(std::move(note)) {}
  void Reset() override { note_("reset scripts"); }
  void RestartModelScript() override { note_("restart model script"); }
  void CallSceneEntry(const char* entry) override { note_(entry); }

 private:
  Note note_;
};

// The frame drawing's partners.

class DrawnScripts final : public DrawingScripts {
 public:
  explicit DrawnScripts(Note note) : note_(std::move(note)) {}
  void StartFrame() override { note_("start script frame"); }
  bool ScenarioLoaded() override { return scenarioLoaded; }
  void CallScenario(std::string_view entry) override { note_(std::string(entry)); }
  void ClearModelTextLines() override { note_("clear lines"); }
  void RunModelScript() override { note_("model script"); }
  bool scenarioLoaded = true;

 private:
  Note note_;
};

class View final : public SceneView {
 public:
  explicit View(Note note) : note_(std::move(note)) {}
  void UpdateView() override { note_("camera"); }
  void ShowScriptViewInMenu() override { note_("script view menu"); }

 private:
  Note note_;
};

class Remote final : public RemotePlayers {
 public:
  explicit Remote(Note note) : note_(std::move(note)) {}
  int PlayerCount() const override { return players; }
  void DrawRemoteVehicles(RenderDevice&, const CameraState&, const RemoteDrawOptions&,
                          const std::optional<Vector3>& markerEye) override {
    note_(markerEye ? "remote vehicles" : "on-board remote vehicles");
  }
  void DrawRemoteJetEffects(RenderDevice&, const CameraState&, bool) override { note_("remote flames"); }
  int players = 0;

 private:
  Note note_;
};

// Keeps what it heard instead of noting it: the particle pass reports once per frame.
class Dust final : public DustSound {
 public:
  void UpdateDustVolume(const DustLoudness& dust) override { heard.push_back(dust); }
  std::vector<DustLoudness> heard;
};

// Notes each frame's HUD and keeps its state; the texts in it point into the program's tables, so
// they are read before the next frame changes them.
class Hud final : public HudDrawing {
 public:
  explicit Hud(Note note) : note_(std::move(note)) {}
  void DrawHud(const HudState& state, HudMemory&) override {
    note_("hud");
    drawn.push_back(state);
  }
  std::vector<HudState> drawn;

 private:
  Note note_;
};

}  // namespace recording
