// Frames run on records of the test's own: the frame update (with Init, Reset, Y Force and a model key)
// and the frame drawing change the records they are given and leave every byte of the program's
// records as it was.
#include "app/frame/frame_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/frame_drawing.h"
#include "app/frame/frame_state.h"
#include "app/frame/sound.h"
#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/land_ray.h"
#include "model/compass_target.h"
#include "model/course_state.h"
#include "model/log_replay.h"
#include "model/model_tables.h"
#include "model/rings.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "platform/render/recording_device.h"
#include "platform/sound/recording_midi_out.h"
#include "platform/time/clock.h"
#include "script/seam/script_state.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/recording_partners.h"

namespace {

// A core with one hinged chip whose joint angle is bound to the variable ENGINE (away from its
// default, marked changed), which model key 0 steps.
void BuildModel(World& world, ModelTables& tables) {
  Chip* core = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.2f, 0.6f, 0.0f, 0.0f, 0.0f);
  Chip* wing = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(core, nullptr);
  ASSERT_NE(wing, nullptr);
  wing->type = ChipType::kChip;
  ASSERT_NE(world.ConnectHinge(core, Vector3(0.0f, 0.0f, 0.3f), wing, Vector3(0.0f, 0.0f, -0.3f),
                               Vector3(1.0f, 0.0f, 0.0f), 0.0f, 0.5f, 0.5f),
            nullptr);
  tables.chips[0] = core;
  tables.chips[1] = wing;
  tables.chipCount = 2;
  ModelVariable& engine = tables.variables[0];
  engine.SetName("ENGINE");
  engine.minimum = -90.0f;
  engine.maximum = 90.0f;
  engine.value = 30.0f;
  engine.step = 5.0f;
  engine.changed = 1;
  engine.bindings[0] = JointParameterRef(0, 0, ChipParameter::Angle);
  engine.bindingCount = 1;
  tables.variableCount = 1;
  tables.keys[0].variableIndex[0] = 0;
  tables.keys[0].step[0] = 2.0f;
  tables.keys[0].entryCount = 1;
  core->UpdateTreeMass();
  world.InitChipTree(core, core);
}

// The records a frame reads and writes, of the test's own.
struct OwnRecords {
  World world{1.0f / 30.0f, 10};
  ModelTables tables;
  FrameState frame;
  CourseState course;
  CameraState camera;
  ReplayLog replay;
  LoadedLand land;
  std::array<Ring, kMaxRings> rings{};
  Vector3 compassTarget;

  FrameRecords Frame() { return {{world, tables, camera, course, replay, land, rings, compassTarget}, frame}; }
  DrawingRecords Drawing() { return {frame, camera, tables, course, replay, land}; }
};

template <class T>
void AddBytes(std::vector<unsigned char>& bytes, const T& value) {
  const auto* first = reinterpret_cast<const unsigned char*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof value);
}

// Every byte of the program's records that a frame could reach: the world with its chips and effect
// pools, the model tables, the frame state, the camera, the course, the replay, the loaded land, the
// rings, the compass target and the scripts' frame account. (The random generator is the program's one
// and is drawn by every world.)
std::vector<unsigned char> ProgramRecordBytes() {
  std::vector<unsigned char> bytes;
  AddBytes(bytes, g_World);
  for (int i = 0; i < g_World.chipCount; ++i) AddBytes(bytes, *g_World.chips[i]);
  for (const ParticleList* pool : {&g_World.pools.dust, &g_World.pools.splash, &g_World.pools.smoke}) {
    for (const Particle& particle : pool->records) AddBytes(bytes, particle);
  }
  for (const Bullet& bullet : g_World.pools.bullets.records) AddBytes(bytes, bullet);
  AddBytes(bytes, g_ModelTables);
  AddBytes(bytes, g_Frame);
  AddBytes(bytes, g_Camera);
  AddBytes(bytes, g_Course);
  AddBytes(bytes, g_Replay);
  AddBytes(bytes, g_LoadedLand);
  AddBytes(bytes, g_Rings);
  AddBytes(bytes, g_CompassTarget);
  AddBytes(bytes, g_Script.frameOutput);
  return bytes;
}

// The program's records hold a model and values that each placement, reset, drift and drawing would
// change, so that a step that reached them instead of the records it was given would show.
void FillProgramRecords() {
  BuildModel(g_World, g_ModelTables);
  g_World.pools.dust.Emit(Vector3(0.0f, 1.0f, 0.0f), Vector3(), Vector3(), 0.0f, 1.0f, 0.01f, 0, 0, 0);
  g_World.pools.bullets.Add(nullptr, Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 0.0f, 5.0f), 1.0f, 0.3f, 100.0f,
                            Vector3());
  g_World.wind = Vector3(1.0f, 0.0f, 0.0f);
  g_World.frameCounter = 7;
  g_ModelTables.ticks = 40;
  g_ModelTables.breakGraceFrames = -1;
  g_Replay.frameCount = 5;
  g_Replay.frame = 2;
  g_Course.countdown = 3;
  g_Camera.viewTarget = 1;
  g_CompassTarget.y = 5.0f;
  g_Rings[0].radius = 3.0f;
  g_Script.frameOutput.linesThisFrame = 3;
}

TEST(OwnRecordsFrame, UpdateAndDrawingChangeOnlyTheRecordsTheyAreGiven) {
  FillProgramRecords();
  if (HasFatalFailure()) return;
  const std::vector<unsigned char> before = ProgramRecordBytes();

  auto own = std::make_unique<OwnRecords>();
  BuildModel(own->world, own->tables);
  if (HasFatalFailure()) return;
  own->replay.frameCount = 5;
  own->course.countdown = 3;
  own->camera.viewTarget = 1;
  own->compassTarget.y = 5.0f;

  std::vector<std::string> log;
  const recording::Note note = [&log](const std::string& call) { log.push_back(call); };
  ManualClock clock{1000};
  app_test::ScriptedInput input{log};
  app_test::CountedNetwork network{log};
  RecordingMidiOut midi;
  Sound sound{midi};
  WorldLandRay land{own->world};
  InputState inputState{};
  recording::Courses courses{note};
  recording::MenuRequests requests{note};
  recording::Replay replay{note};
  recording::Scripts scripts{note};
  const FrameUpdateContext context{clock,  input,    network, sound,  land,   inputState,
                                   courses, requests, replay,  scripts, nullptr};
  const auto frame = [&] {
    clock.Advance(33);
    EXPECT_EQ(RunFrameUpdate(own->Frame(), context), kOk);
  };

  // Init pressed and held, a model key held, Reset pressed and held, Y Force, then plain frames.
  for (const int action : {kActionInit, kActionReset}) {
    input.actions[action] = 1;
    frame();
    frame();
    input.actions[action] = 0;
    if (action == kActionInit) {
      input.buttons[0] = 1;
      frame();
      input.buttons[0] = 0;
    }
    frame();
  }
  input.actions[kActionYForce] = 1;
  frame();
  input.actions[kActionYForce] = 0;
  frame();

  // The placements and resets reached the test's records and the test's scripts.
  EXPECT_EQ(own->replay.frameCount, 0);
  EXPECT_EQ(own->course.countdown, 0);
  EXPECT_EQ(own->camera.viewTarget, 0);
  EXPECT_EQ(own->compassTarget.y, kNoCompassTarget);
  EXPECT_EQ(own->rings[0].radius, 10.0f);
  EXPECT_EQ(own->tables.ticks, 4);  // the held Reset's frame, the release, Y Force and the last frame
  EXPECT_EQ(own->tables.breakGraceFrames, kYForceGraceFrames - 1);  // Y Force's, counted down once
  EXPECT_EQ(std::count(log.begin(), log.end(), "OnInit"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "OnReset"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "reset scripts"), 1);

  RecordingDevice device;
  FrameDrawingState drawState;
  FrameDrawingInputs drawInputs;
  recording::DrawnScripts drawnScripts{note};
  recording::View view{note};
  recording::Remote remote{note};
  recording::Dust dust;
  recording::Hud hud{note};
  bool onMode = false;
  own->tables.variables[0].changed = 1;
  log.clear();
  DrawFrameScene(device, own->world, own->Drawing(), drawState, drawInputs, {drawnScripts, view, remote, dust, hud},
                 onMode, 30.0);
  EXPECT_EQ(log.front(), "start script frame");
  EXPECT_EQ(own->tables.variables[0].changed, 0);
  EXPECT_EQ(own->frame.scriptFrame.frameRate, 30.0);

  EXPECT_TRUE(ProgramRecordBytes() == before) << "a frame on records of its own changed the program's records";
}

}  // namespace
