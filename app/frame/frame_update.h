// One frame of the simulation (1/30 s): the network dialog, the script input sample, the vehicle-state
// send, course checkpoints and the break countdown, the input devices, menu requests, log commands,
// the user's actions, the 17 model keys, the drift of untouched variables, the chip actuators, the jet
// note, the course start countdown, exactly one world step, the impact notes, the replay counter and
// the tick counters, in that order. Main thread only.
#pragma once

#include "app/errors/framework_errors.h"
#include "app/frame/frame_input.h"
#include "app/frame/frame_network.h"
#include "app/frame/frame_partners.h"
#include "platform/input/input_state.h"

class Clock;
class LandRay;
class Sound;
class World;
struct CameraState;
struct CourseState;
struct FrameState;
struct ModelTables;

// Action slots of InputState's actionHeld and actionEdge.
enum FrameAction : int {
  kActionInit = 0,
  kActionReset = 1,
  kActionShowAbout = 2,
  kActionZoomIn = 3,
  kActionZoomOut = 4,
  kActionResetView = 5,
  kActionTurnUp = 6,
  kActionTurnDown = 7,
  kActionTurnLeft = 8,
  kActionTurnRight = 9,
  kActionYForce = 10,
};

// The program's records a frame update reads and writes: those of the placements that Init and Reset
// run (PlacementRecords: the world it steps, the model's chips, keys, variables and tick counters, the
// camera's view actions, the course progress, the replay counters, the scenario's rings and compass
// target, the loaded land read) and the frame's own state. The program passes its own
// (ProgramPlacementRecords() and g_Frame).
struct FrameRecords : PlacementRecords {
  FrameState& frame;
};

// What a frame update runs on besides the program's records.
struct FrameUpdateContext {
  Clock& clock;
  FrameInput& input;
  FrameNetwork& network;
  Sound& sound;
  const LandRay& land;
  InputState& inputState;
  FrameCourses& courses;
  FrameMenuRequests& requests;
  FrameReplay& replay;
  FrameScripts& scripts;
  FrameTrace* trace = nullptr;  // none: the steps go unobserved
};

// Runs one frame. Returns kOk, or 1 when the network dialog or a dialog request could not leave full
// screen (the rest of the frame is skipped).
HResult RunFrameUpdate(const FrameRecords& records, const FrameUpdateContext& context);

// The break countdown of a running frame: while tables.breakGraceFrames is 0 or above it counts down
// and no joint of `world` may break; after that joints break unless the Unbreakable regulation is on.
void CountDownBreakGrace(ModelTables& tables, World& world);
