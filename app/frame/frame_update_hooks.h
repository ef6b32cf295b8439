// The places where the frame update hands over to work that other parts of the shell own: the network
// dialog, game courses, menu requests, log recording and replay, and the scripts' reset calls. Each
// hook that is empty does nothing (the frame goes on as if there were no such work).
//
// `trace` names every step as the frame reaches it, so that the order of a frame can be checked.
#pragma once

#include <cstdint>
#include <functional>

#include "app/shell/framework_errors.h"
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

struct FrameUpdateHooks {
  // Network dialog: carries out the menu's request to show the dialog and refreshes its status line
  // at most once a second (`now` in ms). Returns 1 when leaving full screen failed: the frame ends.
  std::function<HResult(std::uint32_t now)> serveNetworkDialog;

  // Game courses: checkpoint passing, the course start and the course time, in every running frame
  // before the break countdown (model/course_progress.h holds the course state).
  std::function<void()> runCourseCheckpoints;
  // The start heading of course `course` (> 0) in degrees, used while Init is held.
  std::function<float(std::int32_t course)> courseStartHeading;

  // Menu requests after Configure Input (Config Display, Open Chips, Reload Chips, Open Land, Open
  // Game, Close Scenario, Open Scenario, Save Log). Returns true when the frame ends there.
  std::function<bool(InputState& input)> performRequests;
  // The Model-Data and Setting dialog requests. Returns 1 when leaving full screen failed.
  std::function<HResult()> performDialogRequests;

  // Log recording and replay.
  std::function<void()> runLogCommand;                  // Record, Stop, Play
  std::function<bool(InputState& input)> performLoadLog;  // true when a Load Log request was carried out
  // Ends a recording (keeping what was recorded) or a playback.
  std::function<void()> endReplay;
  // The key input of this frame: records the live value while recording; while playing, a live
  // non-zero value ends the playback and is used, else the recorded value is. Without a hook the
  // live value is used.
  std::function<std::int32_t(int key, std::int32_t live)> recordOrReplayKey;
  // After the world step: the replay frame counter, its 5400-frame limit and the replay loop.
  std::function<void()> advanceReplay;

  // Scripts on Reset: `pressed` recreates the model's Lua state first; then "OnReset" in the scenario
  // script and in the model's Lua script.
  std::function<void(bool pressed)> resetScripts;

  std::function<void(FrameStep step)> trace;
};
