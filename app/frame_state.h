// The state the frame update keeps from frame to frame: the course countdown and course time, the
// held Init and Reset actions and the About overlay. What it samples for the scripts (the system keys,
// the mouse, the Ctrl key, axes and hat) goes to g_ScriptInput (app/script_published.h). Main thread only.
#pragma once

#include <cstdint>

inline constexpr int kSystemKeys = 4;
// Frames of the course start countdown once the start checkpoint is passed.
inline constexpr std::int32_t kCourseCountdownFrames = 90;
// Frames of break grace after a Y Force push.
inline constexpr std::int32_t kYForceGraceFrames = 3;
// Milliseconds between two sends of the own vehicle state while a session is open.
inline constexpr std::uint32_t kStateInterval = 125;
// Milliseconds between two refreshes of the network status.
inline constexpr std::uint32_t kNetStatusInterval = 1000;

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
  std::int32_t countdown = 0;      // course start countdown in frames; > 0 stops every chip before the step
  std::int32_t courseTime = -1;    // frames since the course's start checkpoint; -1 before it
  std::int32_t currentCourse = 0;  // 0: no course
  std::int32_t nextCheckpoint = 0;
  std::uint32_t lastNetStatus = 0;  // clock readings (ms) of the last status refresh and state send
  std::uint32_t lastStateSend = 0;
  std::int32_t inputClearPending = 0;  // the next frame reads the devices and throws the result away
  std::int32_t holdFrames = 0;         // frames Init or Reset has been held
  float holdHeading = 0.0f;            // radians, while Init or Reset is held
  float holdHeight = 0.0f;             // core height kept while Reset is held
  // Written into a log when a recording starts and restored by its playback.
  std::int32_t recordNextCheckpoint = 0;
  std::int32_t recordCourseTime = -1;
  std::int32_t recordViewTarget = 0;
  std::int32_t recordCountdown = 0;
  std::int32_t showAbout = 0;  // the About overlay
};

// The program's frame state, and the names the rest of the program knows its parts by.
extern FrameState g_Frame;
inline std::int32_t& g_Countdown = g_Frame.countdown;
inline std::int32_t& g_CourseTime = g_Frame.courseTime;
inline std::int32_t& g_CurrentCourse = g_Frame.currentCourse;
inline std::int32_t& g_NextCheckpoint = g_Frame.nextCheckpoint;
inline std::int32_t& g_InputClearPending = g_Frame.inputClearPending;
inline std::int32_t& g_ShowAbout = g_Frame.showAbout;
inline std::int32_t& g_RecordNextCheckpoint = g_Frame.recordNextCheckpoint;
inline std::int32_t& g_RecordCourseTime = g_Frame.recordCourseTime;
inline std::int32_t& g_RecordViewTarget = g_Frame.recordViewTarget;
inline std::int32_t& g_RecordCountdown = g_Frame.recordCountdown;
