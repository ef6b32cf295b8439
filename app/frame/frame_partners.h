// The places where the frame update hands over to work that other parts of the application own, one small
// interface per owner: game courses, menu requests, log recording and replay, and the scripts (the
// Reset, and what the placements of Init and Reset call).
// The network dialog is the network's (frame_network.h). Each is a reference in the frame's context,
// so a frame cannot run without every one of them.
//
// FrameTrace is an observer only: it names every step as the frame reaches it, so that the order of a
// frame can be checked. The program runs without one.
#pragma once

#include <cstdint>

#include "app/errors/framework_errors.h"
#include "app/scene/scene_placement.h"
#include "platform/input/input_state.h"

// The steps of one frame update, in their order.
enum class FrameStep : std::uint8_t {
  kNetworkDialog,      // the network dialog request and the status refresh
  kScriptInput,        // the Ctrl key and the mouse sampled for the scripts
  kSendVehicleState,   // sent while a session is open, every 125 ms
  kCourseCheckpoints,  // course checkpoints and course time (running frames only)
  kBreakGrace,         // the break countdown (running frames only)
  kReadInput,          // the input devices read, or read and cleared after a dialog
  kRequests,           // Configure Input, then the menu's file and reload requests
  kLogCommand,         // Record, Stop, Play
  kLoadLog,            // the Load Log request; a frame that carried one out ends here
  kDialogRequests,     // the Model-Data and Setting dialogs
  kActions,            // Init, Y Force, About, view actions, Reset
  kKeys,               // system keys and the 17 model keys
  kDrift,              // untouched variables back toward their defaults
  kActuators,          // wheels, arms, jets
  kJetNote,
  kCourseCountdown,    // every chip stopped while the course start countdown runs
  kWorldStep,
  kImpactNotes,
  kReplayCounter,
  kTicks,
};

// Game courses (model/course_progress.h holds the course state).
class FrameCourses {
 public:
  virtual ~FrameCourses() = default;
  // Checkpoint passing, the course start and the course time, in every running frame before the
  // break countdown.
  virtual void RunCourseCheckpoints() = 0;
  // The start heading of course `course` (> 0) in degrees, used while Init is held.
  virtual float CourseStartHeading(std::int32_t course) = 0;
};

// The menu's requests that wait for the frame.
class FrameMenuRequests {
 public:
  virtual ~FrameMenuRequests() = default;
  // Config Display, Open Chips, Reload Chips, Open Land, Open Game, Close Scenario, Open Scenario,
  // Save Log, after Configure Input. True when the frame ends there.
  virtual bool PerformRequests(InputState& input) = 0;
  // The Load Log request; true when there was one (the frame ends after it).
  virtual bool PerformLoadLog(InputState& input) = 0;
  // The Model-Data and Setting dialogs. 1 when leaving full screen failed: the frame ends.
  virtual HResult PerformDialogRequests() = 0;
};

// Log recording and replay.
class FrameReplay {
 public:
  virtual ~FrameReplay() = default;
  // The Log menu's pending command: Record, Stop, Play.
  virtual void RunLogCommand() = 0;
  // Ends a recording (keeping what was recorded) or a playback.
  virtual void EndReplay() = 0;
  // The key input of this frame: records the live value while recording; while playing, a live
  // non-zero value ends the playback and is used, else the recorded value is; otherwise the live value.
  virtual std::int32_t RecordOrReplayKey(int key, std::int32_t live) = 0;
  // After the world step: the replay frame counter, its 5400-frame limit and the replay loop.
  virtual void AdvanceReplay() = 0;
};

// The scripts on Init and Reset: the placements that Init and a held Reset run call them as
// PlacementScripts; a pressed Reset calls Reset.
class FrameScripts : public PlacementScripts {
 public:
  // The pressed Reset: the model's Lua state, when it has one, is made anew; then "OnReset" runs in
  // the scenario script and in the model's Lua script.
  virtual void Reset() = 0;
};

// An observer of the frame's steps.
class FrameTrace {
 public:
  virtual ~FrameTrace() = default;
  virtual void Reached(FrameStep step) = 0;
};
