// The frame update through the application object: the order of each kind of frame, the break
// countdown, the course start countdown, the user's actions and the keys.
#include "app/frame/frame_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/frame/frame_state.h"
#include "model/model_chips.h"
#include "model/model_reset.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/input/input_device_set.h"
#include "platform/input/key_code.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/recording_partners.h"

namespace {

using app_test::AppTest;

class FrameUpdateTest : public AppTest {
 protected:
  // The application with the frame's courses, requests, replay and scripts recorded in the log, and
  // every step of every frame named there.
  bool StartRecorded() {
    return Start([&](SimServices& sim) {
      sim.courses = &courses;
      sim.replay = &replay;
      sim.menuRequests = &requests;
      sim.scripts = &scripts;
      sim.trace = &trace;
    });
  }
  // Runs one frame with the clock moved on by a frame and returns what it logged.
  std::vector<std::string> Frame() {
    log.clear();
    clock.Advance(33);
    EXPECT_EQ(app->UpdateFrame(), kOk);
    return log;
  }
  Chip& Core() { return *g_ModelTables.chips[0]; }
  static ModelVariable* Variable(const char* name) {
    const int index = FindVariable(g_ModelTables, name);
    return index >= 0 ? &g_ModelTables.variables[index] : nullptr;
  }

  recording::Note note = [this](const std::string& call) { log.push_back(call); };
  recording::Courses courses{note};
  recording::MenuRequests requests{note};
  recording::Replay replay{note};
  recording::Scripts scripts{note};
  recording::Trace trace{note};
};

using Steps = std::vector<std::string>;

// A running frame from the network dialog to the tick counters.
const Steps kRunning = {"NetworkDialog", "ScriptInput", "CourseCheckpoints", "course checkpoints", "BreakGrace",
                        "ReadInput", "read input", "Requests", "menu requests", "LogCommand", "log command", "LoadLog",
                        "load log request", "DialogRequests", "dialog requests", "Actions", "Keys", "Drift",
                        "Actuators", "JetNote", "WorldStep", "ImpactNotes", "ReplayCounter", "advance replay",
                        "Ticks"};

// The running frame with `extra` right after `after`.
Steps RunningWith(const std::string& after, const Steps& extra) {
  Steps steps = kRunning;
  steps.insert(std::find(steps.begin(), steps.end(), after) + 1, extra.begin(), extra.end());
  return steps;
}
// The running frame up to `last`, where it ends.
Steps RunningUpTo(const std::string& last) {
  return Steps(kRunning.begin(), std::find(kRunning.begin(), kRunning.end(), last) + 1);
}

TEST_F(FrameUpdateTest, EachKindOfFrameRunsItsStepsInOrder) {
  ASSERT_TRUE(StartRecorded());
  Steps cleared = kRunning;
  *std::find(cleared.begin(), cleared.end(), "read input") = "clear input";
  struct Case {
    const char* name;
    std::function<void()> before;
    Steps expected;
  };
  const Case cases[] = {
      {"running", [] {}, kRunning},
      {"paused by a script: input, actions and keys, no checkpoints, countdown or step",
       [] { g_World.paused = 1; },
       {"NetworkDialog", "ScriptInput", "ReadInput", "read input", "Requests", "menu requests", "LogCommand",
        "log command", "LoadLog", "load log request", "DialogRequests", "dialog requests", "Actions", "Keys"}},
      {"stopped by the network dialog: only the dialog's work", [] { g_World.stopped = 1; }, {"NetworkDialog"}},
      {"course start countdown: every chip stopped just before the step", [] { g_Course.countdown = 5; },
       RunningWith("JetNote", {"CourseCountdown"})},
      {"replaying: the keys take the recorded input, the counter moves after the step",
       [this] { replay.replayed = 0; }, RunningWith("Keys", {"replayed keys"})},
      {"a session is open: the vehicle state goes out after the script input", [this] { network.players = 2; },
       RunningWith("ScriptInput", {"SendVehicleState", "send vehicle state"})},
      {"after a dialog the input is read and thrown away", [] { g_Frame.inputClearPending = 1; }, cleared},
      {"Configure Input runs first among the requests", [this] { app->input.requestConfigureInput = 1; },
       RunningWith("Requests", {"configure input"})},
      {"a request that could not leave full screen ends the frame", [this] { requests.endFrameAtRequests = true; },
       RunningUpTo("menu requests")},
      {"a loaded log ends the frame before the actions", [this] { requests.logLoaded = true; },
       RunningUpTo("load log request")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    EXPECT_EQ(Frame(), c.expected);
    g_World.paused = 0;
    g_World.stopped = 0;
    g_Course.countdown = 0;
    network.players = 0;
    replay.replayed.reset();
    requests.endFrameAtRequests = false;
    requests.logLoaded = false;
  }
}

// The network dialog and the dialog requests end the frame with 1 when full screen cannot be left.
TEST_F(FrameUpdateTest, AFailedSwitchOutOfFullScreenEndsTheFrameWithOne) {
  ASSERT_TRUE(StartRecorded());
  network.dialogResult = 1;
  log.clear();
  EXPECT_EQ(app->UpdateFrame(), 1);
  EXPECT_EQ(log, Steps{"NetworkDialog"});
  network.dialogResult = kOk;
  requests.dialogResult = 1;
  log.clear();
  EXPECT_EQ(app->UpdateFrame(), 1);
  EXPECT_EQ(log.back(), "dialog requests");
}

TEST_F(FrameUpdateTest, TheVehicleStateGoesOutOnlyAfterMoreThan125Milliseconds) {
  ASSERT_TRUE(Start());
  network.players = 1;  // the local player alone is a session
  int sends = 0;
  for (int ms : {0, 126, 100, 25, 1}) {
    log.clear();
    clock.Advance(static_cast<std::uint32_t>(ms));
    ASSERT_EQ(app->UpdateFrame(), kOk);
    sends += static_cast<int>(std::count(log.begin(), log.end(), "send vehicle state"));
  }
  // The first frame is far from the last send (none); then 126 ms sends, 100 and 125 do not, 126 does.
  EXPECT_EQ(sends, 3);
}

TEST_F(FrameUpdateTest, TheCourseCountdownStopsEveryChipBeforeTheStep) {
  ASSERT_TRUE(Start());
  const auto launch = [] {
    for (int i = 0; i < g_ModelTables.chipCount; ++i) {
      g_ModelTables.chips[i]->velocity = Vector3(0.0f, 0.0f, 20.0f);
      g_ModelTables.chips[i]->momentum = g_ModelTables.chips[i]->velocity * g_ModelTables.chips[i]->mass;
    }
  };
  launch();
  Frame();
  EXPECT_GT(Core().velocity.Length(), 15.0f);
  launch();
  g_Course.countdown = 2;
  Frame();
  EXPECT_LT(Core().velocity.Length(), 1.0f);
  EXPECT_EQ(g_Course.countdown, 1);
  EXPECT_EQ(g_Course.courseTime, 0);
}

// How many running frames keep joints unbreakable after a grace of `grace` (paused frames between
// them, by the pattern, do not count).
TEST_F(FrameUpdateTest, BreakGraceLastsOneRunningFrameMoreThanItsCountAndPausedFramesDoNotCount) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* name;
    int grace;
    bool yForce;     // the grace comes from a Y Force push instead
    int pauseEvery;  // every n-th frame is paused; 0: none
    int expected;    // running frames with joints unbreakable
  };
  const Case cases[] = {
      {"after start-up, a reset or a land load", kBreakGraceFrames, false, 0, 91},
      {"the same with paused frames between", kBreakGraceFrames, false, 3, 91},
      {"after a Y Force push", -1, true, 0, 4},
      {"Y Force with paused frames between", -1, true, 2, 4},
      {"a countdown of 0", 0, false, 0, 1},
      {"none", -1, false, 0, 0},
  };
  g_Regulation.unbreakable = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_ModelTables.breakGraceFrames = c.grace;
    if (c.yForce) {
      input.actions[kActionYForce] = 1;
      Frame();
      input.actions[kActionYForce] = 0;
      EXPECT_EQ(g_World.breakable, 0);
    }
    int unbreakable = 0;
    for (int frame = 0; frame < 200; ++frame) {
      const bool paused = c.pauseEvery > 0 && frame % c.pauseEvery == 0;
      g_World.paused = paused ? 1 : 0;
      g_World.breakable = 7;  // a paused frame leaves it as it is
      Frame();
      if (paused) {
        EXPECT_EQ(g_World.breakable, 7);
        continue;
      }
      if (g_World.breakable != 0) break;
      ++unbreakable;
    }
    g_World.paused = 0;
    EXPECT_EQ(unbreakable, c.expected);
    EXPECT_EQ(g_World.breakable, 1);
  }
  // With the Unbreakable regulation on, joints stay whole once the grace is over.
  g_Regulation.unbreakable = 1;
  Frame();
  EXPECT_EQ(g_World.breakable, 0);
}

TEST_F(FrameUpdateTest, YForcePushesTheWholeTreeUpAt10MetresPerSecond) {
  ASSERT_TRUE(Start());
  for (int i = 0; i < 60; ++i) Frame();
  const float before = Core().momentum.y;
  g_World.paused = 1;  // no step: the push itself is seen
  input.actions[kActionYForce] = 1;
  Frame();
  EXPECT_NEAR(Core().momentum.y - before, 10.0f * Core().treeMass, 1e-3f);
  EXPECT_EQ(g_ModelTables.breakGraceFrames, kYForceGraceFrames);
}

TEST_F(FrameUpdateTest, ViewActionsZoomTurnAndResetTheView) {
  ASSERT_TRUE(Start());
  const auto press = [this](int action, int times) {
    for (int i = 0; i < times; ++i) {
      input.actions[action] = 1;
      Frame();
      input.actions[action] = 0;
      Frame();
    }
  };
  press(kActionZoomIn, 7);
  EXPECT_FLOAT_EQ(g_Camera.fieldOfView, 9.437184f);
  press(kActionZoomIn, 1);
  EXPECT_FLOAT_EQ(g_Camera.fieldOfView, 9.437184f);
  press(kActionResetView, 1);
  press(kActionZoomOut, 4);
  EXPECT_FLOAT_EQ(g_Camera.fieldOfView, 109.86328125f);
  press(kActionTurnLeft, 2);
  press(kActionTurnDown, 1);
  EXPECT_FLOAT_EQ(g_Camera.viewYaw, 2 * 0.17453292f);
  EXPECT_FLOAT_EQ(g_Camera.viewPitch, -0.08726646f);
  press(kActionResetView, 1);
  EXPECT_EQ(g_Camera.fieldOfView, 45.0f);
  EXPECT_EQ(g_Camera.viewYaw, 0.0f);
  EXPECT_EQ(g_Camera.viewPitch, 0.0f);
  press(kActionShowAbout, 1);
  EXPECT_EQ(g_Frame.showAbout, 1);
}

TEST_F(FrameUpdateTest, KeysStepInPausedFramesButNothingDriftsThere) {
  ASSERT_TRUE(Start());
  ModelVariable* engine = Variable("ENGINE");
  ASSERT_NE(engine, nullptr);
  g_World.paused = 1;
  input.buttons[0] = 1;
  for (int i = 0; i < 3; ++i) {
    engine->changed = 0;
    Frame();
  }
  const float held = engine->value;
  EXPECT_NE(held, 0.0f);
  input.buttons[0] = 0;
  engine->changed = 0;
  Frame();
  EXPECT_EQ(engine->value, held);
  g_World.paused = 0;
  Frame();
  EXPECT_LT(std::fabs(engine->value), std::fabs(held));
}

TEST_F(FrameUpdateTest, TheSystemKeysGiveOneFrameEdges) {
  ASSERT_TRUE(Start());
  input.system[3] = 1;
  Frame();
  EXPECT_EQ(g_Frame.scriptInput.systemKeyPressed[3], 1);
  Frame();
  EXPECT_EQ(g_Frame.scriptInput.systemKeyPressed[3], 0);
  EXPECT_EQ(g_Frame.scriptInput.systemKeyHeld[3], 1);
  input.system[3] = 0;
  Frame();
  EXPECT_EQ(g_Frame.scriptInput.systemKeyReleased[3], 1);
  Frame();
  EXPECT_EQ(g_Frame.scriptInput.systemKeyReleased[3], 0);
}

}  // namespace

namespace {

// The scripts' calls of one frame that Init and Reset make.
Steps ScriptCalls(const Steps& calls) {
  Steps scripts;
  for (const std::string& call : calls) {
    if (call == "end replay" || call == "reset scripts" || call == "restart model script" || call == "OnReset" ||
        call == "OnInit") {
      scripts.push_back(call);
    }
  }
  return scripts;
}

// Holding Reset resets the models in every held frame and calls the scripts' "OnReset" each time;
// from the 17th held frame on, each further frame turns the start heading by 3 degrees.
TEST_F(FrameUpdateTest, HoldingResetRestartsEveryFrameAndTurnsAfterSixteen) {
  ASSERT_TRUE(StartRecorded());
  input.actions[kActionReset] = 1;
  // The press ends a replay and resets the scripts; every further held frame places the models anew,
  // which makes the model's state anew and then calls "OnReset".
  EXPECT_EQ(ScriptCalls(Frame()), (Steps{"end replay", "reset scripts"}));
  for (int i = 0; i < 19; ++i) EXPECT_EQ(ScriptCalls(Frame()), (Steps{"restart model script", "OnReset"}));
  EXPECT_FLOAT_EQ(g_Frame.holdHeading, 3 * 0.05235988f);
  EXPECT_EQ(g_Frame.holdFrames, 19);
  input.actions[kActionReset] = 0;
  EXPECT_TRUE(ScriptCalls(Frame()).empty());
}

// Init ends a replay and starts the scene afresh: placed (a fresh model state), then started (a fresh
// model state, then "OnInit"), in every frame it is held.
TEST_F(FrameUpdateTest, InitStartsTheSceneAfreshThroughTheFramesScripts) {
  ASSERT_TRUE(StartRecorded());
  input.actions[kActionInit] = 1;
  const Steps placed = {"restart model script", "restart model script", "OnInit"};
  Steps pressed = {"end replay"};
  pressed.insert(pressed.end(), placed.begin(), placed.end());
  EXPECT_EQ(ScriptCalls(Frame()), pressed);
  EXPECT_EQ(ScriptCalls(Frame()), placed);
}

}  // namespace
