// The frame drawing headless: the order of its passes on a RecordingDevice, the external-force lines,
// the stopped frame, the scripts' entries, and the layout helpers (water tiles, fog, tracer samples).
#include "app/draw/frame_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "app/frame/frame_state.h"
#include "model/course_progress.h"
#include "model/course_state.h"
#include "model/game_file.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "base/matrix4.h"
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
  // The checks run in a fixed order, and earlier ones win. Vertex format comes first, then a
  // 64-wide viewport for the instrument views. Next are depth test off for the sky, ambient
  // 0x00444444 for dust, and additive blending (white ambient for tracers, otherwise flames). Then
  // comes a world scale of (2, 1, 2) for water, and finally the ring and checkpoint colours.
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
    // Two remote players give the remote-vehicle and remote-flame passes something to draw.
    remote.players = 2;
    in.show = app->settings.showFlags;
    state.billboards.reserve(kBillboardCapacity);
  }

  // Records a partner's call together with the number of draws made so far, so Passes can place
  // the call between draws.
  void Mark(const std::string& name) { events.push_back({name, device->Draws().size()}); }

  // The frame's passes in order: draws named by Classify with the partners' calls in between, repeats
  // merged.
  std::vector<std::string> Passes() {
    // ClearCalls makes Calls() hold only this frame's device calls.
    device->ClearCalls();
    const std::size_t first = device->Draws().size();
    events.clear();
    DrawFrameScene(*device, g_World, {g_Frame, g_Camera, g_ModelTables, g_Course, g_Replay, g_LoadedLand}, state, in,
                   {scripts, view, remote, dust, hud}, onMode, 30.0);
    std::vector<std::string> passes;
    // Merges repeats, so consecutive world draws become one "world" entry.
    auto add = [&](const std::string& name) {
      if (passes.empty() || passes.back() != name) passes.push_back(name);
    };
    std::size_t e = 0;
    // The loop runs one past the last draw so that calls noted after the final draw are still
    // added. An event noted when i draws existed goes before draw i.
    for (std::size_t i = first; i <= device->Draws().size(); ++i) {
      while (e < events.size() && events[e].second <= i) add(events[e++].first);
      if (i < device->Draws().size()) add(Classify(device->Draws()[i]));
    }
    return passes;
  }

  FrameDrawingState state;
  FrameDrawingInputs in;
  // Every recording partner reports its calls through Mark, so they appear in Passes in order.
  recording::Note note = [this](const std::string& call) { Mark(call); };
  recording::DrawnScripts scripts{note};
  recording::View view{note};
  recording::Remote remote{note};
  recording::Dust dust;
  recording::Hud hud{note};
  // The mode request. The frame clears it when it runs OnMode.
  bool onMode = false;
  std::vector<std::pair<std::string, std::size_t>> events;
};

TEST_F(FrameDrawingTest, OneFrameDrawsItsPassesInTheFixedOrder) {
  // One dust particle above the core and one bullet moving along z, so the dust and tracer passes
  // have something to draw.
  g_World.pools.dust.Emit(g_ModelTables.chips[0]->position + Vector3(0, 1, 0), Vector3(), Vector3(), 0.0f, 1.0f, 0.01f, 0, 0, 0);
  g_World.pools.bullets.Add(nullptr, g_ModelTables.chips[0]->position + Vector3(0, 2, 0), Vector3(0, 0, 5), 1.0f, 0.3f, 100.0f, Vector3());
  const RingDraw rings[] = {{2, 3.0f, Vector3(0, 0, 0), Vector3(0, 2, 10), 0.9f, 0.1f, 0.2f}};
  in.rings = rings;
  // Course 1 with two checkpoints, the second of them due, so the checkpoint pass draws.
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
  // The partner is asked for the dust's loudness exactly once.
  EXPECT_EQ(dust.heard.size(), 1u);  // the dust's loudness once, while the dust is drawn
  EXPECT_FALSE(onMode);
  EXPECT_EQ(device->Calls().front(), "Clear 3 00000000 1");
  EXPECT_EQ(device->Calls().back(), "EndScene");
  EXPECT_EQ(state.waveFrame, 1);
  EXPECT_EQ(g_Frame.scriptFrame.screenWidth, device->Width());
  EXPECT_EQ(g_Frame.scriptFrame.frameRate, 30.0);
}

TEST_F(FrameDrawingTest, ExternalForcesDrawTheRootsAxesThenEachChipsImpulseAndContactLines) {
  struct Line {
    Vector3 from, to;
    std::uint32_t color;
  };
  // Line lengths grow as ln(1 + |impulse|) / 2. The core's impulse e² − 1 gives a 1 m line, and
  // the normal impulse e⁴ − 1 gives 2 m, (5,0,5) to (5,0,7).
  const float e2 = std::exp(2.0f), e4 = std::exp(4.0f);
  std::vector<Line> expected;
  for (int i = 0; i < g_ModelTables.chipCount; ++i) {
    Chip& chip = *g_ModelTables.chips[i];
    ASSERT_EQ(chip.parent == nullptr, i == 0);
    chip.externalImpulse = Vector3();
    chip.contactCount = 0;
    // Chips past index 1 have no impulse or contacts, so each gives a zero-length blue line at its
    // position.
    if (i > 1) expected.push_back({chip.position, chip.position, 0xFF0000FF});
  }
  // The root: an axis cross turned with its body (rows: the body axes in the world) and sized by the
  // tree; the impulse line grows with the log of the impulse.
  Chip& core = *g_ModelTables.chips[0];
  core.centreOfMass = Vector3(1, 2, 3);
  core.treeRadius = 0.7f;
  // The rotation's rows are the body axes in the world. Each cross line runs from the centre of
  // mass minus a row to the centre plus it; the first row (0, 0, -1) gives (1,2,4) to (1,2,2).
  core.rotation = Matrix4::FromMatrix3(0, 0, -1, 0, 1, 0, 1, 0, 0);
  core.externalImpulse = Vector3(0, e2 - 1.0f, 0);
  const std::vector<Line> root = {{Vector3(1, 2, 4), Vector3(1, 2, 2), 0xFFDDDDDD},
                                  {Vector3(1, 1, 3), Vector3(1, 3, 3), 0xFFDDDDDD},
                                  {Vector3(0, 2, 3), Vector3(2, 2, 3), 0xFFDDDDDD},
                                  {core.position, core.position + Vector3(0, 1, 0), 0xFF0000FF}};
  // A child with two contacts: the first friction record holds the sum of the sub-steps, the second
  // one step's impulse.
  Chip& child = *g_ModelTables.chips[1];
  child.contactCount = 2;
  child.contacts[0].point = Vector3(5, 0, 5);
  // The first friction record is the sum over g_Substeps sub-steps and is divided back to 10,
  // giving a 0.8 m red line. The second record's 5 gives 0.4 m, so friction is drawn at 0.08 m per
  // unit.
  child.contacts[0].frictionImpulse = Vector3(10.0f * g_Substeps, 0, 0);
  child.contacts[0].normalImpulse = Vector3(0, 0, e4 - 1.0f);
  child.contacts[1].point = Vector3(6, 0, 6);
  child.contacts[1].frictionImpulse = Vector3(0, 5, 0);
  child.contacts[1].normalImpulse = Vector3();
  const std::vector<Line> second = {{child.position, child.position, 0xFF0000FF},
                                    {Vector3(5, 0, 5), Vector3(5.8f, 0, 5), 0xFFFF0000},
                                    {Vector3(5, 0, 5), Vector3(5, 0, 7), 0xFF00FF00},
                                    {Vector3(6, 0, 6), Vector3(6, 0.4f, 6), 0xFFFF0000},
                                    {Vector3(6, 0, 6), Vector3(6, 0, 6), 0xFF00FF00}};
  // The expected order is the root's lines, then the child's lines, then the other chips' lines.
  expected.insert(expected.begin(), second.begin(), second.end());
  expected.insert(expected.begin(), root.begin(), root.end());

  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    in.showExternalForce = shown;
    const std::size_t first = device->Draws().size();
    Passes();
    std::vector<Line> drawn;
    for (std::size_t i = first; i < device->Draws().size(); ++i) {
      const RecordingDevice::Draw& d = device->Draws()[i];
      // Only two-vertex colour line lists are kept. That is the form these force lines take, and
      // other passes' draws are skipped.
      if (d.type != PrimitiveType::LineList || d.vertexBytes.size() != 2 * sizeof(ColorVertex)) continue;
      ColorVertex v[2];
      std::memcpy(v, d.vertexBytes.data(), sizeof v);
      drawn.push_back({Vector3(v[0].x, v[0].y, v[0].z), Vector3(v[1].x, v[1].y, v[1].z), v[0].color});
    }
    // Hidden draws no such line; shown draws exactly the expected list.
    ASSERT_EQ(drawn.size(), shown ? expected.size() : 0u);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i].color, expected[i].color);
      for (const auto& [got, want] :
           {std::pair{drawn[i].from, expected[i].from}, std::pair{drawn[i].to, expected[i].to}}) {
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 1e-4f);
      }
    }
  }
}

TEST_F(FrameDrawingTest, AStoppedWorldOnlyClearsTheFrame) {
  // A stopped world clears the frame and nothing else, and it leaves the mode request pending.
  g_World.stopped = 1;
  onMode = true;
  EXPECT_TRUE(Passes().empty());
  EXPECT_EQ(device->Calls(), std::vector<std::string>{"Clear 3 00000000 1"});
  EXPECT_TRUE(onMode);
}

TEST_F(FrameDrawingTest, TheModeRequestWaitsForAScenarioAndRunsOnceBeforeOnFrame) {
  // Without a scenario, neither OnMode nor OnFrame runs and the request waits. Once loaded, OnMode
  // follows "start script frame" then OnFrame. On the next frame the request is spent, so only
  // OnFrame runs.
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
  // A pause skips both the line clearing and the model script. The regulation off, or a running
  // countdown, keep the clearing but skip the script.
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
  // BeginScene here leaves a scene open, so the frame's own BeginScene fails and only the sprites
  // and the HUD are drawn.
  ASSERT_TRUE(device->BeginScene());  // a scene left open makes the frame's BeginScene fail
  const std::vector<std::string> expected = {"sprites", "hud"};
  EXPECT_EQ(Passes(), expected);
}

TEST(FrameDrawingLayout, WaterTilesFollowTheFogLevel) {
  const struct {
    float fog;
    // At fog 600 or below there is 1 tile, at 1200 there are 4, and at 4800 and above 64. Zero and
    // NaN give 1.
    std::size_t tiles;
  } cases[] = {{599.0f, 1}, {600.0f, 1}, {1200.0f, 4}, {4800.0f, 64}, {1e9f, 64},
               {0.0f, 1},   {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fog);
    EXPECT_EQ(WaterTileCentres(Vector3(130.0f, 5.0f, -70.0f), c.fog).size(), c.tiles);
  }
  // 2 x 2 tiles centred on the eye snapped to 60 m (toward zero).
  const std::vector<Vector3> four = WaterTileCentres(Vector3(130.0f, 5.0f, -70.0f), 1200.0f);
  // The eye (130, −70) snapped toward zero to 60 m is (120, −60). The 2 x 2 tiles lie 600 m either
  // side of it.
  EXPECT_EQ(four[0].x, 120.0f - 600.0f);
  EXPECT_EQ(four[0].z, -60.0f - 600.0f);
  EXPECT_EQ(four[3].x, 120.0f + 600.0f);
  EXPECT_EQ(four[3].z, -60.0f + 600.0f);
  // The fog level is held between 300 and 4800.
  EXPECT_EQ(ClampedFogLevel(100.0f), 300.0f);
  EXPECT_EQ(ClampedFogLevel(1e6f), 4800.0f);
  // Each channel is fog colour times level: 1 x 255 = 0xFF, 0.5 x 200 = 100 = 0x64, and 0 x 90 =
  // 0, with alpha 0xFF.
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
  // A NaN velocity must still give between 8 and 108 samples.
  g_World.pools.bullets.Add(nullptr, Vector3(0, 0, 50), Vector3(nan, 0, 0), 1.0f, 0.2f, 100.0f, Vector3());
  GatherTracers(g_World.pools.bullets, Vector3(), out);
  EXPECT_GE(out.size(), 8u);
  EXPECT_LE(out.size(), 108u);
}
}  // namespace

namespace {

// The application's own frame: the scenario's rings and the current course's checkpoints reach the
// drawing in their colours.
TEST_F(DrawingFixture, TheApplicationDrawsTheScenariosRingsAndTheCoursesCheckpoints) {
  // A red ring, plus course 1 with checkpoint 0 due. The count by colour expects the ring's red,
  // the due checkpoint's blue and the other checkpoint's faint white.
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
