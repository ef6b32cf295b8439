// The state the frame update keeps from frame to frame: the held Init and Reset actions, the About
// overlay and the last actuation's output, and what the frame publishes for the scripts (the system
// keys, the mouse, the Ctrl key, axes and hat, the frame rate and screen size, the on-board camera
// picture). The course progress (g_Course.countdown, g_Course.courseTime,
// g_Course.currentCourse, g_Course.nextCheckpoint) and what a recording remembers of it
// (g_Replay.recordNextCheckpoint, g_Replay.recordCourseTime, g_Replay.recordCountdown) live with the
// courses and logs in model/, included here. Main thread only.
#pragma once

#include <cstdint>

#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_replay.h"
#include "script/seam/script_services.h"

inline constexpr int kSystemKeys = 4;
// Frames of break grace after a Y Force push.
inline constexpr std::int32_t kYForceGraceFrames = 3;

// The Ctrl key and the mouse as the scripts see them, sampled once per running frame.
struct ScriptInputSample {
  std::int32_t ctrlHeld = 0;
  std::int32_t mouseLeft = 0;
  std::int32_t mouseRight = 0;
  std::int32_t mouseMiddle = 0;
  std::int32_t mouseX = 0;  // client pixels
  std::int32_t mouseY = 0;
};

struct FrameState {
  std::uint32_t lastStateSend = 0;     // clock reading (ms) of the last vehicle state send
  std::int32_t inputClearPending = 0;  // the next frame reads the devices and throws the result away
  std::int32_t holdFrames = 0;         // frames Init or Reset has been held
  float holdHeading = 0.0f;            // radians, while Init or Reset is held
  float holdHeight = 0.0f;             // core height kept while Reset is held
  std::int32_t showAbout = 0;  // the About overlay
  // The frame's output of every wheel, jet and arm, summed as absolute values by the last ActuateChips.
  float jetTotal = 0.0f;
  ScriptInput scriptInput;      // sampled by the frame update
  ScriptFrameInfo scriptFrame;  // published by the frame drawing before the scripts run
  CcdImage ccdImage{};          // captured by the instrument pass

  // Back to the frame state the program starts with.
  void Reset();
};

// The program's frame state.
extern FrameState g_Frame;
