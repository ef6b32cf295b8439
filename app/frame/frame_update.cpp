// The frame update's order, its actions and its key handling.
#include "app/frame/frame_update.h"

#include "app/frame/chip_actuators.h"
#include "app/scene/camera.h"
#include "app/frame/frame_state.h"
#include "app/frame/script_published.h"
#include "app/scene/scene_placement.h"
#include "app/frame/sound.h"
#include "base/scalar_math.h"
#include "model/key_stepping.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/time/clock.h"

namespace {

// Holding Init or Reset for more than this many frames turns the start heading each further frame.
constexpr std::int32_t kHoldTurnFrames = 15;
constexpr float kHoldTurnStep = 0.05235988f;  // 3 degrees, radians
// A Y Force push: 10 m/s upward for the whole tree.
constexpr float kYForceSpeed = 10.0f;
// The zoom actions: from 45 degrees, seven steps in and four steps out reach the limits.
constexpr float kZoomInFactor = 0.8f;
constexpr float kZoomOutFactor = 1.25f;
constexpr float kNarrowestField = 9.437184f;    // degrees
constexpr float kWidestField = 109.86328125f;   // degrees
constexpr float kResetField = 45.0f;            // degrees
constexpr float kTurnYawStep = 0.17453292f;     // 10 degrees, radians
constexpr float kTurnPitchStep = 0.08726646f;   // 5 degrees, radians

void Trace(const FrameUpdateContext& c, FrameStep step) {
  if (c.trace != nullptr) c.trace->Reached(step);
}

Chip* Core() { return g_ModelTables.chipCount > 0 ? g_ModelTables.chips[0] : nullptr; }

void InitAction(const InputState& input, FrameReplay& replay, FrameCourses& courses) {
  FrameState& f = g_Frame;
  if (input.actionEdge[kActionInit] != 0) {
    replay.EndReplay();
    f.holdHeading = 0.0f;
    f.holdFrames = 0;
    PlaceModels(0.0f, 0.0f, 0.0f);
    InitScene(0.0f, 0);
    if (Chip* core = Core()) f.holdHeight = core->position.y;
  } else if (input.actionHeld[kActionInit] != 0) {
    if (f.holdFrames > kHoldTurnFrames) {
      f.holdHeading += kHoldTurnStep;
      g_Course.currentCourse = 0;
    } else if (g_Course.currentCourse > 0) {
      f.holdHeading = courses.CourseStartHeading(g_Course.currentCourse) * kDegreesToRadians;
    }
    ++f.holdFrames;
    if (Chip* core = Core()) core->position.y = f.holdHeight;
    PlaceModels(0.0f, 0.0f, f.holdHeading);
    InitScene(f.holdHeading, 0);
    g_Course.nextCheckpoint = 0;
  }
}

void YForceAction(FrameReplay& replay) {
  replay.EndReplay();
  if (Chip* core = Core()) core->momentum.y += kYForceSpeed * core->treeMass;
  g_ModelTables.breakGraceFrames = kYForceGraceFrames;
  g_World.breakable = 0;
}

void ViewActions(const InputState& input) {
  const auto pressed = [&](int action) { return input.actionEdge[action] != 0; };
  if (pressed(kActionShowAbout)) g_Frame.showAbout = 1 - g_Frame.showAbout;
  if (pressed(kActionZoomIn)) {
    g_Camera.fieldOfView *= kZoomInFactor;
    if (g_Camera.fieldOfView < kNarrowestField) g_Camera.fieldOfView = kNarrowestField;
  }
  if (pressed(kActionZoomOut)) {
    g_Camera.fieldOfView *= kZoomOutFactor;
    if (g_Camera.fieldOfView > kWidestField) g_Camera.fieldOfView = kWidestField;
  }
  if (pressed(kActionResetView)) {
    g_Camera.fieldOfView = kResetField;
    g_Camera.viewYaw = 0.0f;
    g_Camera.viewPitch = 0.0f;
  }
  if (pressed(kActionTurnLeft)) g_Camera.viewYaw += kTurnYawStep;
  if (pressed(kActionTurnRight)) g_Camera.viewYaw -= kTurnYawStep;
  if (pressed(kActionTurnUp)) g_Camera.viewPitch += kTurnPitchStep;
  if (pressed(kActionTurnDown)) g_Camera.viewPitch -= kTurnPitchStep;
}

void ResetAction(const InputState& input, FrameReplay& replay, FrameScripts& scripts) {
  FrameState& f = g_Frame;
  if (input.actionEdge[kActionReset] != 0) {
    replay.EndReplay();
    f.holdFrames = 0;
    g_Camera.viewTarget = 0;
    ResetVariablesToDefaults();
    for (int i = 0; i < g_ModelTables.chipCount && i < kChipTableSize; ++i) {
      Chip* chip = g_ModelTables.chips[i];
      if (chip != nullptr && chip->type == ChipType::kCore) ResetVehicle(i, ModelHeading(*chip));
    }
    EmptyEffectPools();
    scripts.Reset(true);
    if (Chip* core = Core()) f.holdHeight = core->position.y;
  } else if (input.actionHeld[kActionReset] != 0) {
    if (f.holdFrames > kHoldTurnFrames) f.holdHeading += kHoldTurnStep;
    ++f.holdFrames;
    ResetModels(f.holdHeight, f.holdHeading);
    scripts.Reset(false);
  }
}

// The user's actions of the frame (Init, Y Force, About, the view actions, Reset), from the action
// flags of `input`.
void RunFrameActions(const InputState& input, const FrameUpdateContext& c) {
  InitAction(input, c.replay, c.courses);
  if (input.actionEdge[kActionYForce] != 0) YForceAction(c.replay);
  ViewActions(input);
  ResetAction(input, c.replay, c.scripts);
}

// The system keys and the 17 model keys from `input`: both key views, then the stepping of the
// variables.
void RunFrameKeys(const InputState& input, FrameReplay& replay) {
  ScriptInput& s = g_Frame.scriptInput;
  for (int i = 0; i < kSystemKeys; ++i) {
    const std::uint8_t held = input.systemHeld[i] != 0 ? 1 : 0;
    s.systemKeyPressed[i] = s.systemKeyHeld[i] == 0 && held ? 1 : 0;
    s.systemKeyReleased[i] = s.systemKeyHeld[i] == 1 && !held ? 1 : 0;
    s.systemKeyHeld[i] = held;
  }
  for (int k = 0; k < kMaxKeys; ++k) {
    KeyBinding& key = g_ModelTables.keys[k];
    const std::int32_t live = input.buttonHeld[k];
    UpdateSystemView(key, live);
    const std::int32_t in = replay.RecordOrReplayKey(k, live);
    UpdateModelView(key, in);
    StepKeyVariables(key, in);
  }
}

}  // namespace

void CountDownBreakGrace() {
  if (g_ModelTables.breakGraceFrames >= 0) {
    --g_ModelTables.breakGraceFrames;
    g_World.breakable = 0;
  } else {
    g_World.breakable = g_Regulation.unbreakable == 0 ? 1 : 0;
  }
}

HResult RunFrameUpdate(const FrameUpdateContext& c) {
  FrameState& f = g_Frame;
  InputState& input = c.inputState;
  const std::uint32_t now = c.clock.Milliseconds();

  Trace(c, FrameStep::kNetworkDialog);
  if (const HResult result = c.network.ServeDialog(now); result != kOk) return result;
  if (g_World.stopped != 0) return kOk;

  Trace(c, FrameStep::kScriptInput);
  const ScriptInputSample sample = c.input.SampleScriptInput();
  g_Frame.scriptInput.ctrlHeld = sample.ctrlHeld;
  g_Frame.scriptInput.mouseLeft = sample.mouseLeft;
  g_Frame.scriptInput.mouseRight = sample.mouseRight;
  g_Frame.scriptInput.mouseMiddle = sample.mouseMiddle;
  g_Frame.scriptInput.mouseX = sample.mouseX;
  g_Frame.scriptInput.mouseY = sample.mouseY;

  // Unsigned differences: the clock wraps around.
  if (c.network.PlayerCount() > 0 && now - f.lastStateSend > kStateInterval) {
    Trace(c, FrameStep::kSendVehicleState);
    f.lastStateSend = now;
    c.network.SendVehicleState();
  }

  if (g_World.paused == 0) {
    Trace(c, FrameStep::kCourseCheckpoints);
    c.courses.RunCourseCheckpoints();
    Trace(c, FrameStep::kBreakGrace);
    CountDownBreakGrace();
  }

  Trace(c, FrameStep::kReadInput);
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
  RunFrameActions(input, c);
  Trace(c, FrameStep::kKeys);
  RunFrameKeys(input, c.replay);

  if (g_World.paused != 0 || g_World.stopped != 0) return kOk;

  Trace(c, FrameStep::kDrift);
  DriftVariables();
  Trace(c, FrameStep::kActuators);
  ActuateChips(c.land);
  Trace(c, FrameStep::kJetNote);
  c.sound.UpdateJetNote(g_Frame.jetTotal);
  if (g_Course.countdown > 0) {
    Trace(c, FrameStep::kCourseCountdown);
    StopAllChips(g_World);
    --g_Course.countdown;
    g_Course.courseTime = 0;
  }
  Trace(c, FrameStep::kWorldStep);
  // While Init or Reset is held the model's chips get no air or water forces.
  g_World.Step(holding);
  Trace(c, FrameStep::kImpactNotes);
  if (const Chip* core = Core()) c.sound.UpdateImpact(*core);
  Trace(c, FrameStep::kReplayCounter);
  c.replay.AdvanceReplay();
  Trace(c, FrameStep::kTicks);
  ++g_ModelTables.ticks;
  ++g_ModelTables.systemTicks;
  return kOk;
}
