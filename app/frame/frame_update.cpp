// The frame update's order, its actions and its key handling.
#include "app/frame/frame_update.h"

#include "app/frame/chip_actuators.h"
#include "app/scene/camera.h"
#include "app/frame/frame_state.h"
#include "app/scene/scene_placement.h"
#include "app/frame/sound.h"
#include "base/scalar_math.h"
#include "model/course_progress.h"
#include "model/key_stepping.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "net/vehicle_state_send.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/time/clock.h"

namespace {

// Holding Init or Reset for more than this many frames turns the start heading each further frame.
constexpr std::int32_t kHoldTurnFrames = 15;
// holdFrames is tested before it is incremented, so the first turn comes on the held frame that
// finds 16 already counted; after that each frame adds 3 degrees, so 30 frames turn the heading 90
// degrees.
constexpr float kHoldTurnStep = 0.05235988f;  // 3 degrees, radians
// A Y Force push: 10 m/s upward for the whole tree.
constexpr float kYForceSpeed = 10.0f;
// The zoom actions: from 45 degrees, seven steps in and four steps out reach the limits.
constexpr float kZoomInFactor = 0.8f;
constexpr float kZoomOutFactor = 1.25f;
// Worked: 45 × 0.8^7 = 9.437184 and 45 × 1.25^4 = 109.86328125; the clamps also stop any further
// step and absorb rounding from the repeated multiplies.
constexpr float kNarrowestField = 9.437184f;    // degrees
constexpr float kWidestField = 109.86328125f;   // degrees
constexpr float kResetField = 45.0f;            // degrees
constexpr float kTurnYawStep = 0.17453292f;     // 10 degrees, radians
constexpr float kTurnPitchStep = 0.08726646f;   // 5 degrees, radians

// Each step is named before it runs, so a frame that returns early shows in the trace as the last
// step it reached.
void Trace(const FrameUpdateContext& c, FrameStep step) {
  if (c.trace != nullptr) c.trace->Reached(step);
}

// Null for an empty table, so every caller checks it first.
Chip* Core(const ModelTables& tables) { return tables.chipCount > 0 ? tables.chips[0] : nullptr; }

// A pressed Init places the scene at heading 0 and keeps the core's height; while Init is held,
// each frame pins the core to that height and places again at the hold heading, which is turned by
// hand after the threshold or taken from the course's start heading before it.
void InitAction(const FrameRecords& r, const InputState& input, const FrameUpdateContext& c) {
  FrameState& f = r.frame;
  if (input.actionEdge[kActionInit] != 0) {
    c.replay.EndReplay();
    f.holdHeading = 0.0f;
    f.holdFrames = 0;
    PlaceModels(r, c.scripts, 0.0f, 0.0f, 0.0f);
    InitScene(r, c.scripts, 0.0f, 0);
    if (Chip* core = Core(r.tables)) f.holdHeight = core->position.y;
  } else if (input.actionHeld[kActionInit] != 0) {
    if (f.holdFrames > kHoldTurnFrames) {
      f.holdHeading += kHoldTurnStep;
      r.course.currentCourse = 0;
    } else if (r.course.currentCourse > 0) {
      f.holdHeading = c.courses.CourseStartHeading(r.course.currentCourse) * kDegreesToRadians;
    }
    ++f.holdFrames;
    if (Chip* core = Core(r.tables)) core->position.y = f.holdHeight;
    PlaceModels(r, c.scripts, 0.0f, 0.0f, f.holdHeading);
    InitScene(r, c.scripts, f.holdHeading, 0);
    r.course.nextCheckpoint = 0;
  }
}

// Adding 10 × treeMass to the core's momentum gives the tree 10 m/s whatever its mass: a mass of
// 40 gains 400. No joint breaks in this frame's step, and the grace keeps joints whole for four
// more running frames.
void YForceAction(const FrameRecords& r, FrameReplay& replay) {
  replay.EndReplay();
  if (Chip* core = Core(r.tables)) core->momentum.y += kYForceSpeed * core->treeMass;
  r.tables.breakGraceFrames = kYForceGraceFrames;
  r.world.breakable = 0;
}

// Every view action reads the edge flag, so one press moves one step however long the key is held.
void ViewActions(const FrameRecords& r, const InputState& input) {
  const auto pressed = [&](int action) { return input.actionEdge[action] != 0; };
  CameraState& camera = r.camera;
  if (pressed(kActionShowAbout)) r.frame.showAbout = 1 - r.frame.showAbout;
  if (pressed(kActionZoomIn)) {
    camera.fieldOfView *= kZoomInFactor;
    if (camera.fieldOfView < kNarrowestField) camera.fieldOfView = kNarrowestField;
  }
  if (pressed(kActionZoomOut)) {
    camera.fieldOfView *= kZoomOutFactor;
    if (camera.fieldOfView > kWidestField) camera.fieldOfView = kWidestField;
  }
  if (pressed(kActionResetView)) {
    camera.fieldOfView = kResetField;
    camera.viewYaw = 0.0f;
    camera.viewPitch = 0.0f;
  }
  if (pressed(kActionTurnLeft)) camera.viewYaw += kTurnYawStep;
  if (pressed(kActionTurnRight)) camera.viewYaw -= kTurnYawStep;
  if (pressed(kActionTurnUp)) camera.viewPitch += kTurnPitchStep;
  if (pressed(kActionTurnDown)) camera.viewPitch -= kTurnPitchStep;
}

// A pressed Reset restores the variable defaults, resets each core chip's vehicle at its own
// heading, empties the effect pools and runs the scripts' Reset; while Reset is held, the models
// are reset each frame at the kept height and the hold heading.
void ResetAction(const FrameRecords& r, const InputState& input, FrameReplay& replay, FrameScripts& scripts) {
  FrameState& f = r.frame;
  if (input.actionEdge[kActionReset] != 0) {
    replay.EndReplay();
    f.holdFrames = 0;
    r.camera.viewTarget = 0;
    ResetVariablesToDefaults(r.tables);
    // Bounded by the table size as well as chipCount, like the clamp in ActuateChips.
    for (int i = 0; i < r.tables.chipCount && i < kChipTableSize; ++i) {
      Chip* chip = r.tables.chips[i];
      if (chip != nullptr && chip->type == ChipType::kCore) ResetVehicle(r.world, r.tables, i, ModelHeading(*chip));
    }
    r.world.pools.Empty();
    scripts.Reset();
    if (Chip* core = Core(r.tables)) f.holdHeight = core->position.y;
  } else if (input.actionHeld[kActionReset] != 0) {
    if (f.holdFrames > kHoldTurnFrames) f.holdHeading += kHoldTurnStep;
    ++f.holdFrames;
    ResetModels(r, scripts, f.holdHeight, f.holdHeading);
  }
}

// The user's actions of the frame (Init, Y Force, About, the view actions, Reset), from the action
// flags of `input`.
void RunFrameActions(const FrameRecords& r, const InputState& input, const FrameUpdateContext& c) {
  // Init runs before Reset, so when both are pressed in one frame, Reset acts on the scene Init
  // has just placed.
  InitAction(r, input, c);
  if (input.actionEdge[kActionYForce] != 0) YForceAction(r, c.replay);
  ViewActions(r, input);
  ResetAction(r, input, c.replay, c.scripts);
}

// The system keys and the 17 model keys from `input`: both key views, then the stepping of the
// variables.
void RunFrameKeys(const FrameRecords& r, const InputState& input, FrameReplay& replay) {
  // Edges come from the previous frame's held value: held 0, 1, 1, 0 over four frames gives
  // pressed in the second frame and released in the fourth.
  ScriptInput& s = r.frame.scriptInput;
  for (int i = 0; i < kSystemKeys; ++i) {
    const std::uint8_t held = input.systemHeld[i] != 0 ? 1 : 0;
    s.systemKeyPressed[i] = s.systemKeyHeld[i] == 0 && held ? 1 : 0;
    s.systemKeyReleased[i] = s.systemKeyHeld[i] == 1 && !held ? 1 : 0;
    s.systemKeyHeld[i] = held;
  }
  // The system view gets the live key, while the model view and the variable stepping get the
  // recorded or replayed value, so a playback drives the variables.
  for (int k = 0; k < kMaxKeys; ++k) {
    KeyBinding& key = r.tables.keys[k];
    const std::int32_t live = input.buttonHeld[k];
    UpdateSystemView(key, live);
    const std::int32_t in = replay.RecordOrReplayKey(k, live);
    UpdateModelView(key, in);
    StepKeyVariables(r.tables, key, in);
  }
}

}  // namespace

// Worked: breakGraceFrames 3 goes 3→2→1→0→−1 over four calls with breaking off; the fifth call
// finds −1 and restores breaking from the regulation.
void CountDownBreakGrace(ModelTables& tables, World& world) {
  if (tables.breakGraceFrames >= 0) {
    --tables.breakGraceFrames;
    world.breakable = 0;
  } else {
    world.breakable = world.regulation.unbreakable == 0 ? 1 : 0;
  }
}

HResult RunFrameUpdate(const FrameRecords& r, const FrameUpdateContext& c) {
  FrameState& f = r.frame;
  World& world = r.world;
  InputState& input = c.inputState;
  const std::uint32_t now = c.clock.Milliseconds();

  Trace(c, FrameStep::kNetworkDialog);
  if (const HResult result = c.network.ServeDialog(now); result != kOk) return result;
  // A stopped world ends the frame right after the network dialog, before any input is sampled.
  if (world.stopped != 0) return kOk;

  Trace(c, FrameStep::kScriptInput);
  const ScriptInputSample sample = c.input.SampleScriptInput();
  f.scriptInput.ctrlHeld = sample.ctrlHeld;
  f.scriptInput.mouseLeft = sample.mouseLeft;
  f.scriptInput.mouseRight = sample.mouseRight;
  f.scriptInput.mouseMiddle = sample.mouseMiddle;
  f.scriptInput.mouseX = sample.mouseX;
  f.scriptInput.mouseY = sample.mouseY;

  if (VehicleStateSendDue(f.lastStateSend, c.network.PlayerCount(), now)) {
    Trace(c, FrameStep::kSendVehicleState);
    c.network.SendVehicleState();
  }

  // Only unpaused frames run the checkpoints and the break countdown; input, requests and actions
  // below still run while paused.
  if (world.paused == 0) {
    Trace(c, FrameStep::kCourseCheckpoints);
    c.courses.RunCourseCheckpoints();
    Trace(c, FrameStep::kBreakGrace);
    CountDownBreakGrace(r.tables, world);
  }

  Trace(c, FrameStep::kReadInput);
  // After a dialog, the devices are read once and the result is thrown away.
  if (f.inputClearPending != 0) {
    c.input.Clear(input);
    f.inputClearPending = 0;
  } else {
    c.input.Update(input);
  }

  Trace(c, FrameStep::kRequests);
  if (input.requestConfigureInput != 0) {
    input.requestConfigureInput = 0;
    c.input.ConfigureDevices();
  }
  // Configure Input comes before the menu's requests, and a request that ends the frame skips the
  // log command and everything after it.
  if (c.requests.PerformRequests(input)) return kOk;

  Trace(c, FrameStep::kLogCommand);
  c.replay.RunLogCommand();
  Trace(c, FrameStep::kLoadLog);
  // A frame that loaded a log ends here: the playback it leaves starts with the next frame.
  if (c.requests.PerformLoadLog(input)) return kOk;
  Trace(c, FrameStep::kDialogRequests);
  if (const HResult result = c.requests.PerformDialogRequests(); result != kOk) return result;

  // Read before the actions: Init can restart the scene, but the step still knows it was held.
  const bool holding = input.actionHeld[kActionInit] != 0 || input.actionHeld[kActionReset] != 0;
  Trace(c, FrameStep::kActions);
  RunFrameActions(r, input, c);
  Trace(c, FrameStep::kKeys);
  RunFrameKeys(r, input, c.replay);

  // Paused or stopped frames end after the keys: no drift, actuation, world step, replay count or
  // ticks.
  if (world.paused != 0 || world.stopped != 0) return kOk;

  Trace(c, FrameStep::kDrift);
  DriftVariables(r.tables);
  Trace(c, FrameStep::kActuators);
  // Sets jetTotal, which the jet note reads next, so the note follows this frame's output.
  ActuateChips(r.world, r.tables, f, c.land);
  Trace(c, FrameStep::kJetNote);
  c.sound.UpdateJetNote(f.jetTotal);
  if (r.course.countdown > 0) {
    Trace(c, FrameStep::kCourseCountdown);
    // Comes after the actuators, so the stop it applies follows this frame's forces.
    RunStartCountdown(r.course, world);
  }
  Trace(c, FrameStep::kWorldStep);
  // While Init or Reset is held the model's chips get no air or water forces.
  world.Step(holding);
  Trace(c, FrameStep::kImpactNotes);
  // The impact notes read the core after the step.
  if (const Chip* core = Core(r.tables)) c.sound.UpdateImpact(*core);
  Trace(c, FrameStep::kReplayCounter);
  c.replay.AdvanceReplay();
  Trace(c, FrameStep::kTicks);
  // Counted only in frames that reach the world step.
  ++r.tables.ticks;
  ++r.tables.systemTicks;
  return kOk;
}
