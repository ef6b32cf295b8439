/*
 * Runs the whole simulator application against recording fakes: a manual clock, a quiet UI, a
 * recording device factory, an idle pump, a settings file for this process and a recording MIDI
 * output. Each test builds a CSimApplication on the built program folder, or on a scratch copy of
 * it, and calls Create. It then checks the program's globals (meshes, HUD textures, model tables,
 * world, camera) and the recording device's calls and states. Every test ends with CloseDevice.
 * TearDown puts the current folder back, because start-up makes Resources current.
 */
#include "app/program/sim_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "app/scene/scene_placement.h"
#include "app/scene/camera.h"
#include "assets/resource_names.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "platform/time/clock.h"
#include "platform/render/recording_device.h"
#include "platform/sound/recording_midi_out.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/main_window.h"
#include <unistd.h>
#include "tests/support/qt_test_app.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"
#include "tests/support/scratch_path.h"

namespace {

// The built program folder. Tests compare paths against it and return to it, because start-up
// changes the current folder.
const std::filesystem::path kBin = VANTOR_BIN_DIR;

// A copy of the program folder whose Resources folder can be spoilt.
std::filesystem::path CopyOfProgramFolder(const std::string& name) {
  // Any copy left by an earlier run is removed first, so a file spoilt before cannot leak into
  // this case.
  const std::filesystem::path folder = ScratchPath("app_" + name);
  std::filesystem::remove_all(folder);
  // Data starts empty and Resources is copied whole, so a test can delete exactly one file from
  // it.
  std::filesystem::create_directories(folder / "Data");
  std::filesystem::copy(kBin / "Resources", folder / "Resources", std::filesystem::copy_options::recursive);
  return folder;
}

class SimApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
  // Start-up leaves Resources as the current folder, so the next test's relative paths need kBin
  // restored. Removing the settings file keeps one test's stored settings out of the next.
  void TearDown() override {
    std::filesystem::current_path(kBin);
    std::filesystem::remove(settingsPath);
  }
  // Bundles the fixture's clock, UI, device factory and pump for the application's constructor.
  // The fixture outlives every application built in a test.
  FrameworkServices Services() { return {clock, ui, devices, pump}; }
  // A settings file of this test's own and a silent MIDI output.
  SimServices Sim() { return {.settings = settingsFile, .midi = midi}; }

  // A clock the test moves by hand, starting at 1000.
  ManualClock clock{1000};
  QuietUi ui;
  RecordingDeviceFactory devices;
  IdlePump pump;
  // The process id in the name keeps test processes running side by side from sharing one settings
  // file.
  std::string settingsPath =
      (std::filesystem::temp_directory_path() / ("vantor_app_test_" + std::to_string(getpid()) + ".ini")).string();
  SettingsStore settingsFile{settingsPath};
  RecordingMidiOut midi;
};

// The cast relies on the fixture's RecordingDeviceFactory having made the device, so it is valid
// only after Create.
RecordingDevice& Recorder(CSimApplication& app) { return *static_cast<RecordingDevice*>(app.Device()); }

// Every device object the application holds, as it sees them.
struct HeldObjects {
  int meshCopies = 0;
  int hudTextures = 0;
  bool sky = false;
  bool land = false;
  bool lineBuffer = false;
};

// Counts only mesh copies that are attached and HUD textures that are non-zero. A null mesh holder
// counts as nothing held.
HeldObjects Held() {
  HeldObjects held;
  for (const auto& mesh : g_Meshes) held.meshCopies += mesh && mesh->copy.Attached() ? 1 : 0;
  for (TextureId texture : g_HudTextures) held.hudTextures += texture ? 1 : 0;
  held.sky = g_SkyMesh && g_SkyMesh->copy.Attached();
  held.land = g_LandDeviceMesh.Attached();
  held.lineBuffer = static_cast<bool>(g_LineVertexBuffer);
  return held;
}

TEST_F(SimApplicationTest, DeviceObjectsFollowCreationResetAndRelease) {
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  EXPECT_FALSE(app.Window()->SplashShown());
  EXPECT_EQ(g_ProgramPaths.resourcesDir, kBin / "Resources");
  EXPECT_EQ(std::filesystem::current_path(), kBin / "Resources");
  EXPECT_EQ(g_ProgramPaths.modelName, "Basic.txt");
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  EXPECT_EQ(g_ProgramPaths.scenarioName, "System.vts");

  HeldObjects held = Held();
  EXPECT_EQ(held.meshCopies, kMeshCount);
  EXPECT_EQ(held.hudTextures, kHudTextureCount);
  EXPECT_TRUE(held.sky && held.land && held.lineBuffer);
  RecordingDevice& device = Recorder(app);
  // The count after Create is the baseline. Restoring and resetting must reach it exactly, so a
  // leaked or doubled object changes the number.
  const int live = device.LiveObjectCount();

  // Invalidation releases every device object, restoration makes the same set again.
  ASSERT_EQ(app.DetachDeviceObjects(), kOk);
  held = Held();
  EXPECT_EQ(held.meshCopies + held.hudTextures, 0);
  EXPECT_FALSE(held.sky || held.land || held.lineBuffer);
  EXPECT_EQ(device.LiveObjectCount(), 0);
  ASSERT_EQ(app.AttachDeviceObjects(), kOk);
  EXPECT_EQ(device.LiveObjectCount(), live);

  // A reset through the framework keeps the loaded meshes and gives the same objects.
  ASSERT_EQ(app.ResetDevice(), kOk);
  EXPECT_EQ(device.LiveObjectCount(), live);
  EXPECT_EQ(Held().meshCopies, kMeshCount);

  // Deletion leaves the holders but nothing loaded.
  ASSERT_EQ(app.DetachDeviceObjects(), kOk);
  ASSERT_EQ(app.DestroyDeviceObjects(), kOk);
  // The mesh holders survive destruction. Only the files they hold are unloaded.
  for (const auto& mesh : g_Meshes) {
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->file.Loaded());
  }
  EXPECT_EQ(device.LiveObjectCount(), 0);
  app.CloseDevice();
}

TEST_F(SimApplicationTest, RestorationSetsTheSceneStates) {
  CSimApplication app(Services(), kBin, Sim());
  // Set before Create so that restoring the device builds the projection from this fog level.
  app.settings.fogLevel = 1200.0f;
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  const RecordingDevice& device = Recorder(app);
  EXPECT_TRUE(device.Flag(RenderFlag::DepthTest));
  EXPECT_TRUE(device.Flag(RenderFlag::Lighting));
  EXPECT_TRUE(device.Flag(RenderFlag::NormalizeNormals));
  EXPECT_FALSE(device.Flag(RenderFlag::Specular));
  EXPECT_FALSE(device.Flag(RenderFlag::AlphaBlend));
  EXPECT_TRUE(device.LightEnabled(0));
  const Light& light = device.LightAt(0);
  EXPECT_EQ(light.type, LightType::Directional);
  EXPECT_EQ(light.specular, (RenderColor{0.7f, 0.7f, 0.7f, 0.3f}));
  EXPECT_EQ(light.ambient, (RenderColor{0.3f, 0.3f, 0.3f, 1.0f}));
  EXPECT_EQ(light.diffuse, (RenderColor{1.0f, 1.0f, 1.0f, 1.0f}));
  // Depth 1200 (the fog level) is the far plane: it maps to 1.
  const RenderMatrix& p = device.Transform(TransformKind::Projection);
  const float w = 1200.0f;
  EXPECT_NEAR((w * p.At(2, 2) + p.At(3, 2)) / w, 1.0f, 1e-4f);
  // At(1, 1) is the cotangent of half the field of view, with 0.017453292 turning degrees into
  // radians. For 45 degrees this is about 2.414.
  EXPECT_NEAR(p.At(1, 1), 1.0f / std::tan(g_Camera.fieldOfView * 0.017453292f / 2.0f), 1e-4f);
  app.CloseDevice();
}

TEST_F(SimApplicationTest, StartUpStandsTheModelOnTheLandAndFramesStepTheWorld) {
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_GT(g_ModelTables.chipCount, 0);
  ASSERT_NE(g_LoadedLand.mesh, nullptr);
  // The land's top height at the origin. The model must start above it.
  const float ground = g_World.landMesh->TopHeight(0.0f, 0.0f);
  EXPECT_GT(g_ModelTables.chips[0]->position.y, ground);
  // Sixty update and draw pairs let the model fall and settle. Afterwards the core must be above
  // the land but less than 1 m above it.
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(app.UpdateFrame(), kOk);
    ASSERT_EQ(app.DrawFrame(), kOk);
  }
  const Chip& core = *g_ModelTables.chips[0];
  const float below = g_World.landMesh->TopHeight(core.position.x, core.position.z);
  EXPECT_GT(core.position.y, below);
  EXPECT_LT(core.position.y - below, 1.0f);
  // The frame draws the sky, the land and one mesh per chip.
  RecordingDevice& device = Recorder(app);
  device.ClearCalls();
  // Only the growth after this point is counted, so the difference is this frame's draws. The sky
  // and the land add two to the chip count, and extra draws are allowed.
  const std::size_t before = device.Draws().size();
  ASSERT_EQ(app.DrawFrame(), kOk);
  EXPECT_GE(device.Draws().size() - before, static_cast<std::size_t>(g_World.chipCount + 2));
  app.CloseDevice();
}

// The camera's device step: the frame's transforms, the tint in the light, and the sky drawn first
// around the eye (untextured once the eye is under water), every state restored after it.
TEST_F(SimApplicationTest, TheCameraSetsTheFrameAndDrawsTheSkyAroundTheEye) {
  CSimApplication app(Services(), kBin, Sim());
  app.settings.fogLevel = 1200.0f;
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  RecordingDevice& device = Recorder(app);
  const struct {
    float coreHeight;
    bool underwater;
  } cases[] = {{0.0f, false}, {-80.0f, true}};  // the eye at about 30 and -50
  for (const auto& c : cases) {
    g_Camera.viewMode = 4;  // eye 30 m straight above the centre
    // Every chip moves by the same lift, so the core lands at the case's height and the model
    // keeps its shape. The tree is then updated from the moved chips.
    const float lift = c.coreHeight - g_ModelTables.chips[0]->position.y;
    for (int i = 0; i < g_ModelTables.chipCount; ++i) g_ModelTables.chips[i]->position.y += lift;
    g_ModelTables.chips[0]->UpdateTreeMass();
    device.ClearCalls();
    const std::size_t before = device.Draws().size();
    ASSERT_EQ(app.DrawFrame(), kOk);
    SCOPED_TRACE(c.coreHeight);

    // The scene after the sky is drawn with the camera's view and projection (the instruments set
    // their own later in the frame).
    ASSERT_LT(before + 1, device.Draws().size());
    // Draw index before is the sky. The next draw is the first scene draw, which carries the
    // camera's view and projection.
    const DeviceState& scene = device.Draws()[before + 1].state;
    const RenderMatrix view = scene.transforms[static_cast<int>(TransformKind::View)];
    const Vector3 eye = g_Camera.eye.eye;
    // The eye maps to the view's origin, and the view is the one the drawing reads.
    EXPECT_NEAR(eye.x * view.At(0, 2) + eye.y * view.At(1, 2) + eye.z * view.At(2, 2) + view.At(3, 2), 0.0f, 1e-3f);
    // At(3, 0) is m41, so an exact match shows the device got the camera's own matrix unchanged.
    EXPECT_EQ(view.At(3, 0), g_Camera.viewMatrix.m41);
    const RenderMatrix& p = scene.transforms[static_cast<int>(TransformKind::Projection)];
    EXPECT_NEAR((1200.0f * p.At(2, 2) + p.At(3, 2)) / 1200.0f, 1.0f, 1e-4f);

    // The tint comes from the stored eye's height. Diffuse light is the tint, and specular is 0.7
    // times it with alpha 1, unlike the alpha of 0.3 set at restoration.
    const Tint tint = UnderwaterTint(eye.y);
    EXPECT_EQ(c.underwater, tint.r < 1.0f);
    EXPECT_EQ(device.LightAt(0).diffuse, (RenderColor{tint.r, tint.g, tint.b, 1.0f}));
    EXPECT_EQ(device.LightAt(0).specular, (RenderColor{0.7f * tint.r, 0.7f * tint.g, 0.7f * tint.b, 1.0f}));

    // The first thing drawn is the sky, without depth, textured only above water.
    const std::vector<std::string>& calls = device.Calls();
    // rfind with position 0 is a prefix test: the first recorded call whose name starts with
    // "Draw".
    const auto firstDraw = std::find_if(calls.begin(), calls.end(),
                                        [](const std::string& call) { return call.rfind("Draw", 0) == 0; });
    ASSERT_NE(firstDraw, calls.end());
    const std::vector<std::string> beforeSky(calls.begin(), firstDraw);
    auto has = [&](const std::string& call) {
      return std::find(beforeSky.begin(), beforeSky.end(), call) != beforeSky.end();
    };
    EXPECT_TRUE(has("SetFlag DepthTest 0"));
    // The texture-stage call before the sky appears exactly in the underwater case.
    EXPECT_EQ(has("SetTextureStage 0"), c.underwater);
    ASSERT_LT(before, device.Draws().size());
    const Material& skyMaterial = device.Draws()[before].material;
    EXPECT_EQ(skyMaterial.diffuse.r, 0.0f);
    // Underwater, the sky's ambient is the fog's red scaled from 0–255 to 0–1 and multiplied by
    // the tint's red. Above water it is 1.
    const float expectedAmbient = c.underwater ? g_Camera.fogColor[0] / 255.0f * tint.r : 1.0f;
    EXPECT_FLOAT_EQ(skyMaterial.ambient.r, expectedAmbient);
    // Checked after the whole frame: the sky's depth changes must have been undone.
    EXPECT_TRUE(device.Flag(RenderFlag::DepthTest));
    EXPECT_TRUE(device.Flag(RenderFlag::DepthWrite));
  }
  app.CloseDevice();
}

TEST_F(SimApplicationTest, AMissingFileEndsStartUpAtTheDeviceObjects) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {{"Land.x", "land"}, {"Wheel.X", "mesh"}, {"SkyBox.X", "sky"}, {"Stick3.png", "hud"}};
  for (const auto& c : cases) {
    // A fresh copy for each case, so only the one named file is missing.
    const std::filesystem::path folder = CopyOfProgramFolder(c.name);
    std::filesystem::remove(folder / "Resources" / c.file);
    {
      CSimApplication app(Services(), folder, Sim());
      EXPECT_NE(app.Create(), kOk) << c.file;
      // The error text must name the missing file, and the UI must have shown at least one text.
      EXPECT_NE(app.LastError().find(c.file), std::string::npos) << app.LastError();
      EXPECT_FALSE(ui.texts.empty()) << c.file;
      app.CloseDevice();
    }
    // The UI texts are cleared for the next case. Start-up made the copy's Resources current, so
    // the test leaves it before removing the folder.
    ui.texts.clear();
    std::filesystem::current_path(kBin);
    std::filesystem::remove_all(folder);
  }
}

TEST_F(SimApplicationTest, ANewDeviceBringsBackTheDefaultLandAndKeepsTheHeading) {
  CSimApplication app(Services(), kBin, Sim());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  app.PlaceModels(6.0f, 4.0f, 1.0f);
  // The heading is taken after placing the models, to compare after the device is rebuilt.
  const float heading = ModelHeading(*g_ModelTables.chips[0]);
  // A full device loss: detach, destroy, create and attach, in the order the framework uses.
  ASSERT_EQ(app.DetachDeviceObjects(), kOk);
  ASSERT_EQ(app.DestroyDeviceObjects(), kOk);
  ASSERT_EQ(app.CreateDeviceObjects(), kOk) << app.LastError();
  ASSERT_EQ(app.AttachDeviceObjects(), kOk) << app.LastError();
  // The default land is loaded again, and model 0 is back at x = z = 0, but the heading survives
  // within 1e-4.
  EXPECT_TRUE(g_LoadedLand.mesh->Loaded());
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.x, 0.0f);
  EXPECT_FLOAT_EQ(g_ModelTables.chips[0]->position.z, 0.0f);
  EXPECT_NEAR(ModelHeading(*g_ModelTables.chips[0]), heading, 1e-4f);
  EXPECT_EQ(Held().meshCopies, kMeshCount);
  app.CloseDevice();
}

}  // namespace
