// The application's script services over a started application with a recording device: the shared
// built-ins draw real lines in the frame, move the real camera and reach the land, the folders and the
// regulation settings.
#include "app/program/app_script_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "app/program/sim_application.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/regulation.h"
#include "physics/world.h"
#include "platform/render/recording_device.h"
#include "platform/time/clock.h"
#include "platform/ui/main_window.h"
#include "resources/menu_commands.h"
#include "script/builtins/builtin_context.h"
#include "script/builtins/line_pen.h"
#include "script/builtins/shared_builtins.h"
#include "script/seam/script_state.h"
#include "tests/app/headless_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/test_settings_file.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"

namespace {

// The build's binary folder; TearDown sets the working folder back to it after every test.
const std::filesystem::path kBin = VANTOR_BIN_DIR;
// A land load's share of pictures that bounds nothing.
constexpr std::int64_t kAnyPixels = std::numeric_limits<std::int64_t>::max();

// Each test gets a newly created CSimApplication on headless services; a failed Create reports its
// LastError.
class AppScriptServicesTest : public ::testing::Test, protected HeadlessServices {
 protected:
  void SetUp() override {
    TestApplication();
    app = std::make_unique<CSimApplication>(Services(), kBin, Sim());
    ASSERT_EQ(app->Create(), kOk) << app->LastError();
  }
  void TearDown() override {
    // The device is closed while the application still exists, before the object is destroyed.
    if (app) app->CloseDevice();
    app.reset();
    std::filesystem::current_path(kBin);
  }

  RecordingDevice& Device() { return *static_cast<RecordingDevice*>(app->Device()); }

  // Calls a shared built-in directly, with a context made of the application's script services,
  // the Lua pen and the model Lua dialect. The name must be a shared built-in's, since the lookup
  // result is used without a check.
  double Lua(std::string_view name, std::vector<double> args) {
    const BuiltinContext context{app->GetScriptServices(), g_Script.luaPen, kModelLuaDialect, &g_Script.modelLuaLastMouse};
    return FindSharedBuiltin(name)->function(context, BuiltinArgs(args));
  }

  // The two vertices of the line buffer.
  std::vector<ColorVertex> LineVertices() {
    // Copies the first two vertices out of the recorded bytes of the line buffer; a missing or
    // short buffer gives an empty result, which the callers' size checks catch.
    const RecordingDevice::Buffer* buffer = Device().BufferAt(g_LineVertexBuffer);
    std::vector<ColorVertex> vertices(2);
    if (buffer == nullptr || buffer->bytes.size() < sizeof(ColorVertex) * 2) return {};
    std::memcpy(vertices.data(), buffer->bytes.data(), sizeof(ColorVertex) * 2);
    return vertices;
  }

  std::unique_ptr<CSimApplication> app;
};

TEST_F(AppScriptServicesTest, LuaLinesCatchUpTheCameraThenDrawUnlitAndRestoreTheScene) {
  RecordingDevice& device = Device();
  // A dirty camera makes the first line bring the camera up to date before drawing.
  g_Camera.viewMode = 4;
  g_Camera.dirty = 1;
  device.ClearCalls();
  const std::size_t before = device.Draws().size();
  // The colour gains full alpha: 0x00FF80 is stored as 0xFF00FF80.
  Lua("_SETCOLOR", {double(0x00FF80)});
  Lua("_MOVE3D", {1, 2, 3});
  Lua("_LINE3D", {4, 5, 6});

  EXPECT_EQ(g_Camera.dirty, 0);
  // The camera update ran (the view is the camera's) before the line was drawn.
  EXPECT_EQ(device.Transform(TransformKind::View).At(3, 0), g_Camera.viewMatrix.m41);
  // The camera catch-up draws the sky first, so two draws are added.
  ASSERT_EQ(device.Draws().size(), before + 2);  // the sky, then the line
  const RecordingDevice::Draw& line = device.Draws().back();
  EXPECT_EQ(line.type, PrimitiveType::LineList);
  EXPECT_EQ(line.primitiveCount, 1);
  EXPECT_FALSE(line.lighting);
  EXPECT_EQ(line.cull, CullMode::None);
  const std::vector<ColorVertex> v = LineVertices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 1.0f);
  EXPECT_EQ(v[1].z, 6.0f);
  EXPECT_EQ(v[0].color, 0xFF00FF80u);
  // The scene's states are back.
  EXPECT_TRUE(device.Flag(RenderFlag::Lighting));
  EXPECT_EQ(device.Cull(), CullMode::CounterClockwise);
  // A second line needs no camera update.
  const std::size_t afterFirst = device.Draws().size();
  // The camera is no longer dirty, so only the line is drawn.
  Lua("_LINE3D", {0, 0, 0});
  EXPECT_EQ(device.Draws().size(), afterFirst + 1);
}

TEST_F(AppScriptServicesTest, ScreenLinesLieOnTheNearPlaneOfTheViewsFieldOfView) {
  RecordingDevice& device = Device();
  // View 7 takes its angle from zoom, the others from fieldOfView. t is the tangent of half that
  // angle in radians: at 60 degrees, t = tan(30°) ≈ 0.577, so screen corner (-1, 1) becomes
  // (-0.577, 0.577) at z = 1.
  for (const int view : {0, 7}) {
    SCOPED_TRACE(view);
    g_Camera.viewMode = view;
    g_Camera.dirty = 0;
    Lua("_MOVE2D", {-1, 1});
    Lua("_LINE2D", {1, -1});
    const float f = view == 7 ? g_Camera.zoom : g_Camera.fieldOfView;
    const float t = std::tan(f * 0.017453292f / 2.0f);
    const std::vector<ColorVertex> v = LineVertices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].x, -t);
    EXPECT_FLOAT_EQ(v[0].y, t);
    EXPECT_FLOAT_EQ(v[1].x, t);
    EXPECT_EQ(v[1].z, 1.0f);
    // The frame's view is back after the line.
    EXPECT_EQ(device.Transform(TransformKind::View).At(3, 2), g_Camera.viewMatrix.m43);
  }
}

TEST_F(AppScriptServicesTest, CameraStateAndPublishedValuesAreTheApplications) {
  AppScriptServices& services = app->GetScriptServices();
  // Each setter writes straight through to g_Camera.
  services.SetZoom(30.0f);
  EXPECT_EQ(g_Camera.zoom, 30.0f);
  services.SetFieldOfView(60.0f);
  EXPECT_EQ(g_Camera.fieldOfView, 60.0f);
  services.SetViewMode(-1);
  EXPECT_EQ(g_Camera.viewMode, -1);
  services.SetViewTarget(2);
  EXPECT_EQ(g_Camera.viewTarget, 2);
  services.SetScriptView({{1, 2, 3}, {4, 5, 6}, {0, 0, -1}});
  EXPECT_EQ(g_Camera.scriptEye.lookAt, (Vector3{4, 5, 6}));
  EXPECT_EQ(services.GetScriptView().up, (Vector3{0, 0, -1}));

  // Input() and Frame() read the global frame state as it is, so values set here are seen at once.
  g_Frame.scriptInput.mouseX = 17;
  g_Frame.scriptInput.analogAxes[5] = -3;
  g_Frame.scriptInput.systemKeyPressed[2] = 1;
  EXPECT_EQ(services.Input().mouseX, 17);
  EXPECT_EQ(services.Input().analogAxes[5], -3);
  EXPECT_EQ(services.Input().systemKeyPressed[2], 1);
  g_Frame.scriptFrame.frameRate = 29.0;
  g_Frame.scriptFrame.screenWidth = 640;
  EXPECT_EQ(services.Frame().frameRate, 29.0);
  EXPECT_EQ(services.Frame().screenWidth, 640);
  EXPECT_EQ(services.Frame().landTriangleCount, g_LoadedLand.triangleCount);
  EXPECT_GT(services.Frame().landTriangleCount, 0);
  // The image is 64 wide: _CCD(5, 3) reads row 3, column 5, index 3 * 64 + 5 = 197.
  g_Frame.ccdImage[3 * 64 + 5] = 0x7FFF;
  EXPECT_EQ(Lua("_CCD", {5, 3}), 0x7FFF);
}

TEST_F(AppScriptServicesTest, RegulationReachesTheMenuAndTheWorld) {
  // All three settings at 0 give no gravity and breakable chips, and leave Gravity and CCD
  // unchecked while Air stays checked.
  g_Regulation.gravity = 0;
  g_Regulation.unbreakable = 0;
  g_Regulation.ccd = 0;
  app->GetScriptServices().UpdateRegulationMenu();
  EXPECT_EQ(g_World.gravity, Vector3());
  EXPECT_EQ(g_World.breakable, 1);
  ASSERT_NE(app->Window(), nullptr);
  EXPECT_FALSE(app->Window()->IsChecked(kCmdGravity));
  EXPECT_FALSE(app->Window()->IsChecked(kCmdCcd));
  EXPECT_TRUE(app->Window()->IsChecked(kCmdAir));
  // The default regulation gives gravity of 9.807 downward along y and unbreakable chips.
  g_Regulation = Regulation{};
  app->GetScriptServices().UpdateRegulationMenu();
  EXPECT_EQ(g_World.gravity, (Vector3{0, -9.807f, 0}));
  EXPECT_EQ(g_World.breakable, 0);
  EXPECT_TRUE(app->Window()->IsChecked(kCmdGravity));
}

TEST_F(AppScriptServicesTest, LandRayLoadAndFolders) {
  AppScriptServices& services = app->GetScriptServices();
  ASSERT_TRUE(services.LandLoaded());
  const float top = g_World.landMesh->TopHeight(0.0f, 0.0f);
  // A ray straight down from 100000 returns its distance to the land top; one pointing up misses.
  EXPECT_NEAR(services.LandRay({0, 100000, 0}, {0, -1, 0}), 100000.0f - top, 0.05f);
  EXPECT_EQ(services.LandRay({0, 100000, 0}, {0, 1, 0}), kScriptLandRayMiss);

  // A file that does not load leaves the land as it was.
  const CMeshFile* landBefore = g_LoadedLand.mesh.get();
  // The failed load returns a nonzero code and leaves both the mesh and the land name as they
  // were.
  EXPECT_NE(services.LoadLand(kBin / "Resources" / "NoSuchLand.x", "NoSuchLand.x", kAnyPixels).code, 0);
  EXPECT_EQ(g_LoadedLand.mesh.get(), landBefore);
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");

  // A land that loads is drawn from the next frame on: its device copy is made at once.
  EXPECT_EQ(services.LoadLand(kBin / "Resources" / "Land.x", "Land.x", kAnyPixels).code, 0);
  EXPECT_NE(g_LoadedLand.mesh.get(), landBefore);
  EXPECT_TRUE(g_LandDeviceMesh.Attached());
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  EXPECT_EQ(g_ProgramPaths.landPath, "Land.x");

  const ScriptFolders folders = services.Folders();
  EXPECT_EQ(folders.resourcesDir, kBin / "Resources");
  EXPECT_EQ(folders.dataDir, g_ProgramPaths.dataDir);
  EXPECT_EQ(folders.landName, "Land.x");
  EXPECT_EQ(folders.modelPath, g_ProgramPaths.modelPath);

  // Placement stands the model at the spot.
  services.PlaceModels(3.0f, -4.0f, 0.0f);
  EXPECT_NEAR(g_ModelTables.chips[0]->position.x, 3.0f, 1e-4f);
  EXPECT_NEAR(g_ModelTables.chips[0]->position.z, -4.0f, 1e-4f);
  EXPECT_GT(g_ModelTables.chips[0]->position.y, g_World.landMesh->TopHeight(3.0f, -4.0f));
}

}  // namespace
