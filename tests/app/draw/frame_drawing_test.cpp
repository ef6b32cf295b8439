// The frame drawing headless: the order of its passes on a RecordingDevice, the stopped frame, the
// scripts' entries, and the layout helpers (water tiles, fog, tracer samples, marker order).
#include "app/draw/frame_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "app/frame/frame_state.h"
#include "app/frame/script_published.h"
#include "model/course_progress.h"
#include "model/course_state.h"
#include "model/game_file.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/rings.h"
#include "physics/effect_pools.h"
#include "base/random.h"
#include "physics/regulation.h"
#include "physics/water.h"
#include "physics/world.h"
#include "tests/app/draw/drawing_fixture.h"
#include "tests/app/recording_partners.h"

namespace {

// Names each draw by what its state shows it belongs to; the frame's partners add their own names.
std::string Classify(const RecordingDevice::Draw& d) {
  const DeviceState& s = d.state;
  if (d.format == VertexFormat::Screen) return "sprites";
  if (d.format == VertexFormat::Color) return d.type == PrimitiveType::TriangleList ? "shadows" : "lines";
  if (s.viewport.width == 64) return "instrument views";
  if (!s.flags[static_cast<int>(RenderFlag::DepthTest)]) return "sky";
  if (s.ambient == 0x00444444) return "dust";
  if (s.destinationBlend == BlendFactor::One) return s.ambient == 0xFFFFFFFF ? "tracers" : "flames";
  const RenderMatrix& w = d.world;
  if (w.At(0, 0) == 2.0f && w.At(1, 1) == 1.0f && w.At(2, 2) == 2.0f) return "water";
  if (d.material.diffuse == RenderColor{0.9f, 0.1f, 0.2f, 0.7f}) return "rings";
  if (d.material.diffuse == RenderColor{0.0f, 0.3f, 1.0f, 0.7f} || d.material.diffuse == RenderColor{1, 1, 1, 0.2f}) {
    return "checkpoints";
  }
  return "world";
}

class FrameDrawingTest : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    if (HasFatalFailure()) return;
    remote.players = 2;
    in.show = app->settings.showFlags;
    state.billboards.reserve(kBillboardCapacity);
  }

  void Mark(const std::string& name) { events.push_back({name, device->Draws().size()}); }

  // The frame's passes in order: draws named by Classify with the partners' calls in between, repeats
  // merged.
  std::vector<std::string> Passes() {
    device->ClearCalls();
    const std::size_t first = device->Draws().size();
    events.clear();
    DrawFrameScene(*device, g_World, {g_Frame, g_Camera, g_ModelTables, g_Course, g_Replay, g_LoadedLand}, state, in,
                   {scripts, view, remote, dust, hud}, onMode, 30.0);
    std::vector<std::string> passes;
    auto add = [&](const std::string& name) {
      if (passes.empty() || passes.back() != name) passes.push_back(name);
    };
    std::size_t e = 0;
    for (std::size_t i = first; i <= device->Draws().size(); ++i) {
      while (e < events.size() && events[e].second <= i) add(events[e++].first);
      if (i < device->Draws().size()) add(Classify(device->Draws()[i]));
    }
    return passes;
  }

  FrameDrawingState state;
  FrameDrawingInputs in;
  recording::Note note = [this](const std::string& call) { Mark(call); };
  recording::DrawnScripts scripts{note};
  recording::View view{note};
  recording::Remote remote{note};
  recording::Dust dust;
  recording::Hud hud{note};
  bool onMode = false;
  std::vector<std::pair<std::string, std::size_t>> events;
};

TEST_F(FrameDrawingTest, OneFrameDrawsItsPassesInTheFixedOrder) {
  g_World.pools.dust.Emit(g_ModelTables.chips[0]->position + Vector3(0, 1, 0), Vector3(), Vector3(), 0.0f, 1.0f, 0.01f, 0, 0, 0);
  g_World.pools.bullets.Add(nullptr, g_ModelTables.chips[0]->position + Vector3(0, 2, 0), Vector3(0, 0, 5), 1.0f, 0.3f, 100.0f, Vector3());
  const RingDraw rings[] = {{2, 3.0f, Vector3(0, 0, 0), Vector3(0, 2, 10), 0.9f, 0.1f, 0.2f}};
  in.rings = rings;
  GameCourse& course = g_Course.gameCourses[1];
  course.count = 2;
  course.centre[0] = Vector3(0, 2, 20);
  course.orientation[0] = Vector3(0, 90, 0);
  course.centre[1] = Vector3(0, 2, 30);
  course.orientation[1] = Vector3();
  course.radius[0] = course.radius[1] = 4.0f;
  g_Course.currentCourse = 1;
  g_Course.nextCheckpoint = 1;
  onMode = true;

  // The camera's own drawing (the sky) is the application's; the on-board view shows the other
  // players too.
  const std::vector<std::string> expected = {
      "start script frame", "OnMode", "OnFrame", "camera", "clear lines", "model script", "world", "shadows", "remote vehicles", "water",
      "remote flames", "rings", "checkpoints", "dust", "tracers", "instrument views", "on-board remote vehicles",
      "instrument views", "sprites", "hud"};
  EXPECT_EQ(Passes(), expected);
  EXPECT_EQ(dust.heard.size(), 1u);  // the dust's loudness once, while the dust is drawn
  EXPECT_FALSE(onMode);
  EXPECT_EQ(device->Calls().front(), "Clear 3 00000000 1");
  EXPECT_EQ(device->Calls().back(), "EndScene");
  EXPECT_EQ(state.waveFrame, 1);
  EXPECT_EQ(g_Frame.scriptFrame.screenWidth, device->Width());
  EXPECT_EQ(g_Frame.scriptFrame.frameRate, 30.0);
}

TEST_F(FrameDrawingTest, AStoppedWorldOnlyClearsTheFrame) {
  g_World.stopped = 1;
  onMode = true;
  EXPECT_TRUE(Passes().empty());
  EXPECT_EQ(device->Calls(), std::vector<std::string>{"Clear 3 00000000 1"});
  EXPECT_TRUE(onMode);
}

TEST_F(FrameDrawingTest, TheModeRequestWaitsForAScenarioAndRunsOnceBeforeOnFrame) {
  scripts.scenarioLoaded = false;
  onMode = true;
  std::vector<std::string> passes = Passes();
  EXPECT_EQ(std::count(passes.begin(), passes.end(), "OnMode"), 0);
  EXPECT_EQ(std::count(passes.begin(), passes.end(), "OnFrame"), 0);
  EXPECT_TRUE(onMode);
  scripts.scenarioLoaded = true;
  passes = Passes();
  ASSERT_GE(passes.size(), 3u);
  EXPECT_EQ(passes[1], "OnMode");
  EXPECT_EQ(passes[2], "OnFrame");
  passes = Passes();
  EXPECT_EQ(passes[1], "OnFrame");
}

TEST_F(FrameDrawingTest, TheModelScriptRunsOnlyWhileTheWorldRunsTheRegulationAllowsAndNoCountdown) {
  const struct {
    const char* name;
    int paused;
    int script;
    int countdown;
    bool lines;
    bool runs;
  } cases[] = {{"running", 0, 1, 0, true, true},
               {"paused", 1, 1, 0, false, false},
               {"regulation off", 0, 0, 0, true, false},
               {"countdown", 0, 1, 45, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_World.paused = static_cast<std::uint8_t>(c.paused);
    g_Regulation.script = static_cast<std::uint8_t>(c.script);
    g_Course.countdown = c.countdown;
    const std::vector<std::string> passes = Passes();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "clear lines"), c.lines ? 1 : 0);
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "model script"), c.runs ? 1 : 0);
  }
}

TEST_F(FrameDrawingTest, AFailedBeginSceneStillDrawsTheSpritesAndTheHud) {
  ASSERT_TRUE(device->BeginScene());  // a scene left open makes the frame's BeginScene fail
  const std::vector<std::string> expected = {"sprites", "hud"};
  EXPECT_EQ(Passes(), expected);
}

TEST(FrameDrawingLayout, WaterTilesFollowTheFogLevel) {
  const struct {
    float fog;
    std::size_t tiles;
  } cases[] = {{599.0f, 1}, {600.0f, 1}, {1200.0f, 4}, {4800.0f, 64}, {1e9f, 64},
               {0.0f, 1},   {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fog);
    EXPECT_EQ(WaterTileCentres(Vector3(130.0f, 5.0f, -70.0f), c.fog).size(), c.tiles);
  }
  // 2 x 2 tiles centred on the eye snapped to 60 m (toward zero).
  const std::vector<Vector3> four = WaterTileCentres(Vector3(130.0f, 5.0f, -70.0f), 1200.0f);
  EXPECT_EQ(four[0].x, 120.0f - 600.0f);
  EXPECT_EQ(four[0].z, -60.0f - 600.0f);
  EXPECT_EQ(four[3].x, 120.0f + 600.0f);
  EXPECT_EQ(four[3].z, -60.0f + 600.0f);
  EXPECT_EQ(ClampedFogLevel(100.0f), 300.0f);
  EXPECT_EQ(ClampedFogLevel(1e6f), 4800.0f);
  EXPECT_EQ(FogColorWord({1.0f, 0.5f, 0.0f}, {255.0f, 200.0f, 90.0f}), 0xFFFF6400u);
}

TEST(FrameDrawingLayout, TracersTakeMoreSamplesAcrossTheViewAndStopAtTheArraysEnd) {
  g_World.pools.Empty();
  std::vector<BillboardEntry> out;
  out.reserve(kBillboardCapacity);
  // Along the view: 8 samples; across it: 108.
  g_World.pools.bullets.Add(nullptr, Vector3(0, 0, 50), Vector3(0, 0, 3), 1.0f, 0.2f, 100.0f, Vector3());
  GatherTracers(g_World.pools.bullets, Vector3(0, 0, 0), out);
  EXPECT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0].alphaBase, 1.0f);
  EXPECT_EQ(out[0].z, 50.0f + 3.0f * 4.0f / 8.0f);  // sample 0 lies half a step ahead of the bullet
  g_World.pools.Empty();
  g_World.pools.bullets.Add(nullptr, Vector3(0, 0, 50), Vector3(3, 0, 0), 1.0f, 0.2f, 100.0f, Vector3());
  GatherTracers(g_World.pools.bullets, Vector3(-1.5f, 0, 0), out);
  EXPECT_EQ(out.size(), 108u);
  // 500 bullets across the view ask for 54 000 samples; the first 5000 are kept.
  g_World.pools.Empty();
  for (int i = 0; i < kBulletCapacity; ++i) {
    g_World.pools.bullets.Add(nullptr, Vector3(0, 0, 50), Vector3(3, 0, 0), 1.0f, 0.2f, 100.0f, Vector3());
  }
  GatherTracers(g_World.pools.bullets, Vector3(-1.5f, 0, 0), out);
  EXPECT_EQ(out.size(), static_cast<std::size_t>(kBillboardCapacity));
  // A bullet with a non-finite velocity still gives a bounded sample count.
  g_World.pools.Empty();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  g_World.pools.bullets.Add(nullptr, Vector3(0, 0, 50), Vector3(nan, 0, 0), 1.0f, 0.2f, 100.0f, Vector3());
  GatherTracers(g_World.pools.bullets, Vector3(), out);
  EXPECT_GE(out.size(), 8u);
  EXPECT_LE(out.size(), 108u);
}

TEST(FrameDrawingLayout, MarkersGoFarFirstAndNaNDistancesKeepTheOrderStrict) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> distances = {5.0f, nan, 20.0f, 1.0f, nan, 20.0f, 7.0f};
  const std::vector<int> order = MarkerOrder(distances);
  const std::vector<int> expected = {2, 5, 6, 0, 3, 1, 4};
  EXPECT_EQ(order, expected);
  // Many NaNs among numbers: the sort stays a permutation (a broken order would read past the ends).
  std::vector<float> many(30, nan);
  for (int i = 0; i < 30; i += 3) many[i] = static_cast<float>(i);
  std::vector<int> sorted = MarkerOrder(many);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 30; ++i) EXPECT_EQ(sorted[i], i);
}

}  // namespace

namespace {

// The application's own frame: the scenario's rings and the current course's checkpoints reach the
// drawing in their colours.
TEST_F(DrawingFixture, TheApplicationDrawsTheScenariosRingsAndTheCoursesCheckpoints) {
  g_Rings[0] = Ring{2, {0.9f, 0.1f, 0.2f}, {0.0f, 3.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, 3.0f};
  GameCourse& course = g_Course.gameCourses[1];
  course.count = 2;
  course.centre[0] = Vector3(0.0f, 3.0f, 20.0f);
  course.centre[1] = Vector3(0.0f, 3.0f, 30.0f);
  course.radius[0] = course.radius[1] = 4.0f;
  g_Course.currentCourse = 1;
  g_Course.nextCheckpoint = 0;
  const std::size_t before = device->Draws().size();
  ASSERT_EQ(app->DrawFrame(), kOk);
  int ring = 0, due = 0, other = 0;
  for (std::size_t i = before; i < device->Draws().size(); ++i) {
    const RenderColor& c = device->Draws()[i].material.diffuse;
    ring += c == RenderColor{0.9f, 0.1f, 0.2f, 0.7f} ? 1 : 0;
    due += c == RenderColor{0.0f, 0.3f, 1.0f, 0.7f} ? 1 : 0;
    other += c == RenderColor{1.0f, 1.0f, 1.0f, 0.2f} ? 1 : 0;
  }
  EXPECT_GT(ring, 0);
  EXPECT_GT(due, 0);
  EXPECT_GT(other, 0);
}

}  // namespace
