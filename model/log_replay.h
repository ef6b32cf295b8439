// Recording and replay of a run: at the start of a recording the world's chips and loose objects, the
// variables, the tick counter, the regulation and the course progress are remembered; then the 17 model
// keys' input is stored frame by frame. Playback returns the world to the remembered start and feeds
// the stored input in place of the live one, looping at its end. The frame update drives it: the log
// command, the keys and the replay counter.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/model_variables.h"
#include "physics/regulation.h"

inline constexpr int kMaxReplayFrames = 5400;  // three minutes at 30 frames per second

inline constexpr int kReplayIdle = 0;
inline constexpr int kReplayRecording = 1;
inline constexpr int kReplayPlaying = 2;

inline constexpr int kLogCommandNone = 0;
inline constexpr int kLogCommandRecord = 1;
inline constexpr int kLogCommandStop = 2;
inline constexpr int kLogCommandPlay = 3;

// The recording and replay state: the state machine, the recorded frames and what the recording start
// remembered. The program's one is g_Replay.
struct ReplayLog {
  int state = kReplayIdle;
  // The raw input value of each model key in each recorded frame (0: not pressed).
  std::array<std::array<std::int32_t, kMaxKeys>, kMaxReplayFrames> keys{};
  int frame = 0;
  int frameCount = 0;
  // A command the menu leaves for the next frame update.
  int logCommand = kLogCommandNone;
  // What the recording start remembered besides the saved tables and the variables' start values.
  Regulation recordRegulation{};
  int recordNextCheckpoint = 0;
  int recordCourseTime = -1;
  int recordCountdown = 0;
  int recordViewTarget = 0;
  // Chips and loose objects the saved tables hold; -1 while they hold no recording start.
  int recordChipCount = -1;
  int recordObjectCount = -1;
  // The land named by the last loaded log (a plain file name), empty when it named none usable.
  std::string logLandName;

  // Back to how the program starts: idle, no frames, no recording start.
  void Reset();
};

extern ReplayLog g_Replay;

// What a run depends on besides the chips, the variables and the generator, put in the same state
// wherever a run starts or restarts (recording, playback, log load): the land gathering cycle, the
// chips' visiting order, the joint order toggle, and the effect pools (particles draw random numbers).
void SettleReplayWorld();

// Puts the world back to the recorded start: the generator seeded with 0, objects added since
// removed, the saved tables copied back and settled, and the course progress of the start.
void ReturnToRecordedStart();

// Whether the saved tables hold a start the world can return to: one saved record per chip, and no
// fewer saved objects than loose objects (objects added since are removed by the return).
bool HasRecordedStart();

// The Record command: remembers the start (regulation, random seed 0, saved tables, variables, course
// progress and the view target given) and starts recording from frame 0.
void StartRecording(int viewTarget);

// Ends a recording (keeping the frames recorded so far) or a playback.
void EndReplay();

// Starts playing the recorded frames from the recorded start; nothing happens without recorded frames
// or when the world cannot return to the recorded start. Returns true when playback started.
bool StartLogPlayback();

// The frame update's log command. viewTarget is the camera's model, which Play turns to the recorded
// one. Returns true when the regulation settings changed (the menu must follow them).
bool RunLogCommand(int& viewTarget);

// Model key k's input for this frame: stored while recording; while playing, the recorded value, unless
// the live input is pressed, which ends the playback and is used as it is.
std::int32_t ReplayKeyInput(int k, std::int32_t liveInput);

// After the world step: the replay frame advances; recording and playback stop at 5400 frames (keeping
// 5399), and a playback that reached its last frame asks for Play again.
void AdvanceReplayFrame();
