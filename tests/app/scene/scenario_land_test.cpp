// The scenario's land load through the running application: a plain name found in the script's folders
// replaces the world's land, the drawn mesh and its device copy in one step and stands the model on it;
// a name that climbs out of the folders loads nothing.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "app/program/sim_application.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/land_crowding.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "platform/render/recording_device.h"
#include "platform/time/clock.h"
#include "platform/ui/main_window.h"
#include "script/builtins/builtin_work.h"
#include "script/builtins/scenario_builtins.h"
#include "script/lua/lua_scenario_host.h"
#include "script/seam/script_state.h"
#include "scenes/pictured_land.h"
#include "tests/app/headless_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/idle_pump.h"
#include "tests/support/quiet_ui.h"
#include "tests/support/test_settings_file.h"

namespace {

namespace fs = std::filesystem;
const fs::path kBin = VANTOR_BIN_DIR;

// A 20 m square of two faces at height 3, around the origin.
const char* kSmallLand = R"(xof 0303txt 0032
Mesh Small {
  4;
  -10.0;3.0;-10.0;, 10.0;3.0;-10.0;, 10.0;3.0;10.0;, -10.0;3.0;10.0;;
  2;
  3;0,2,1;,
  3;0,3,2;;
  MeshMaterialList { 1; 2; 0,0;; Material { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
}
)";

class ScenarioLandTest : public ::testing::Test, protected HeadlessServices {
 protected:
  void SetUp() override {
    TestApplication();
    app = std::make_unique<CSimApplication>(Services(), kBin, Sim());
    ASSERT_EQ(app->Create(), kOk) << app->LastError();
    folder_ = fs::temp_directory_path() / ("vantor_scenario_land_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "Small.x") << kSmallLand;
    g_ProgramPaths.currentDir = folder_;
  }
  void TearDown() override {
    if (app) app->CloseDevice();
    app.reset();
    fs::remove_all(folder_);
    fs::current_path(kBin);
  }

  RecordingDevice& Device() { return *static_cast<RecordingDevice*>(app->Device()); }

  // _LOADLAND (name) by a script that has `stepsLeft` steps to spend: its result, and the work it
  // charges the script.
  double LoadLand(const std::string& name, std::int64_t* work = nullptr,
                  std::int64_t stepsLeft = std::numeric_limits<std::int64_t>::max()) {
    const ScenarioArg arg{0.0, name.data(), name.size()};
    ScenarioCall call;
    call.args = std::span<const ScenarioArg>(&arg, 1);
    call.services = &app->GetScriptServices();
    call.stepsLeft = stepsLeft;
    ScenarioBuiltins()[static_cast<std::size_t>(FindScenarioBuiltin("_LOADLAND"))].function(call);
    if (work != nullptr) *work = call.work;
    return call.resultCount == 1 ? call.results[0] : -12345.0;
  }

  // Vertex and index counts of the buffers made after `firstId`: the land's new device copy.
  std::pair<int, int> NewBuffers(std::uint32_t firstId) {
    std::pair<int, int> counts;
    for (std::uint32_t id = firstId; id < firstId + 1000; ++id)
      if (const RecordingDevice::Buffer* b = Device().BufferAt(BufferId{id})) (b->isIndex ? counts.second : counts.first) += b->count;
    return counts;
  }

  std::unique_ptr<CSimApplication> app;
  fs::path folder_;
};

TEST_F(ScenarioLandTest, APlainNameReplacesBothLandsAndStandsTheModelOnIt) {
  const int liveBuffers = Device().LiveBuffers();
  const std::uint32_t firstId = Device().CreateVertexBuffer(VertexFormat::Color, 1).value;
  Device().ReleaseBuffer(BufferId{firstId});
  const int bigFaces = g_LoadedLand.triangleCount;
  ASSERT_GT(bigFaces, 2);

  EXPECT_EQ(LoadLand("Small.x"), 0.0);
  EXPECT_EQ(g_ProgramPaths.landName, "Small.x");
  EXPECT_EQ(g_LoadedLand.triangleCount, 2);
  // The device copy is the small land's, made in the same call; the big one's buffers are gone.
  EXPECT_EQ(NewBuffers(firstId), std::make_pair(static_cast<int>(g_LoadedLand.mesh->Data().vertices.size()),
                                                static_cast<int>(g_LoadedLand.mesh->Data().indices.size())));
  EXPECT_EQ(Device().LiveBuffers(), liveBuffers);
  Device().ClearCalls();
  const std::size_t drawsBefore = Device().Draws().size();
  ASSERT_TRUE(g_LandDeviceMesh.Draw(Device(), g_LoadedLand.mesh->Data(), true, true, g_LoadedLand.mesh->useMaterials));
  int faces = 0;
  for (std::size_t i = drawsBefore; i < Device().Draws().size(); ++i) faces += Device().Draws()[i].primitiveCount;
  EXPECT_EQ(faces, 2);
  for (const std::string& call : Device().Calls()) EXPECT_NE(call, "DrawIndexedPrimitive rejected");

  // The model stands above the new land at the origin, level.
  const Chip& core = *g_ModelTables.chips[0];
  EXPECT_EQ(core.position.x, 0.0f);
  EXPECT_EQ(core.position.z, 0.0f);
  EXPECT_NEAR(core.position.y, 3.0f + 2.0f * (core.treeRadius + 1.0f), 1e-3f);
  EXPECT_EQ(g_World.frameCounter, -1);

  // A name that climbs out of the folders loads nothing.
  std::ofstream(folder_.parent_path() / "Outside.x") << kSmallLand;
  EXPECT_EQ(LoadLand("../Outside.x"), 0.0);
  EXPECT_EQ(g_ProgramPaths.landName, "Small.x");
  fs::remove(folder_.parent_path() / "Outside.x");

  // The start land by its name, found in the Resources folder.
  EXPECT_EQ(LoadLand("Land.x"), 0.0);
  EXPECT_EQ(g_LoadedLand.triangleCount, bigFaces);
  EXPECT_EQ(Device().LiveBuffers(), liveBuffers);
}

// The first bytes of a PNG file up to its header: a picture of width x height that holds no pixels.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0dIHDR", 8);
  for (const std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  bytes += std::string("\x08\x06\0\0\0", 5);
  return bytes;
}

TEST_F(ScenarioLandTest, ALandLoadIsChargedForItsBytesAndForThePicturesItDecodes) {
  // Each load costs its base charge (the hand-over of the work to the frame's thread). Two materials
  // name one picture of 4000 x 3000 by two names of the same file, and one names a picture of 100 x 50:
  // each file is decoded once (neither decodes, having no pixels), and each is charged by the size its
  // header gives.
  std::string text = kSmallLand;
  const std::string materials =
      "MeshMaterialList { 3; 2; 0,2;; "
      "Material { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"big.png\"; } } "
      "Material { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"big.png\"; } } "
      "Material { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"small.png\"; } } }";
  const std::size_t list = text.find("MeshMaterialList");
  text.replace(list, text.find('\n', list) - list, materials);
  std::ofstream(folder_ / "Pictured.x") << text;
  std::ofstream(folder_ / "big.png", std::ios::binary) << PngHeader(4000, 3000);
  std::ofstream(folder_ / "small.png", std::ios::binary) << PngHeader(100, 50);
  const auto bytes = static_cast<std::int64_t>(fs::file_size(folder_ / "Pictured.x"));

  std::int64_t work = 0;
  EXPECT_EQ(LoadLand("Small.x", &work), 0.0);
  EXPECT_EQ(work, kBuiltinStepsPerLandLoad +
                      static_cast<std::int64_t>(fs::file_size(folder_ / "Small.x")) * kBuiltinStepsPerFileByte);
  EXPECT_EQ(LoadLand("Pictured.x", &work), 0.0);
  EXPECT_EQ(g_ProgramPaths.landName, "Pictured.x");
  EXPECT_EQ(work, kBuiltinStepsPerLandLoad + bytes * kBuiltinStepsPerFileByte +
                      (4000 * 3000 + 100 * 50) * kBuiltinStepsPerPicturePixel);
}

// Writes a picture of width x height pixels of one colour as a PNG.
void WritePicture(const fs::path& path, int width, int height) {
  QImage picture(width, height, QImage::Format_RGBA8888);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));
}

// A land that fails after its pictures were decoded (too many faces over one another) is charged for
// its bytes and its pictures all the same, and the land before stays.
TEST_F(ScenarioLandTest, ALandLoadThatFailsIsChargedForWhatItReadAndDecoded) {
  WritePicture(folder_ / "ground.png", 64, 32);
  std::ofstream(folder_ / "Piled.x") << PicturedLand(kMaxLandLayers - 1, {"ground.png"});
  const auto bytes = static_cast<std::int64_t>(fs::file_size(folder_ / "Piled.x"));
  const int faces = g_LoadedLand.triangleCount;
  const std::string name = g_ProgramPaths.landName;

  std::int64_t work = 0;
  EXPECT_EQ(LoadLand("Piled.x", &work), -1.0);
  EXPECT_EQ(work, kBuiltinStepsPerLandLoad + bytes * kBuiltinStepsPerFileByte +
                      64 * 32 * kBuiltinStepsPerPicturePixel);
  EXPECT_EQ(g_LoadedLand.triangleCount, faces);
  EXPECT_EQ(g_ProgramPaths.landName, name);
}

// The pictures may take what the script has left once the load's base charge and the land's bytes are
// paid for: one step short, the land is refused by the pictures' headers with none decoded (the script
// pays for the base and the bytes alone) and the land before stays; with enough, it loads and pays for all.
TEST_F(ScenarioLandTest, ALandWhosePicturesTheScriptCannotPayForIsRefusedBeforeTheyAreDecoded) {
  WritePicture(folder_ / "p0.png", 64, 32);
  WritePicture(folder_ / "p1.png", 64, 32);
  std::ofstream(folder_ / "Pictured.x") << PicturedLand(0, {"p0.png", "p1.png"});
  const std::int64_t fileSteps =
      kBuiltinStepsPerLandLoad +
      static_cast<std::int64_t>(fs::file_size(folder_ / "Pictured.x")) * kBuiltinStepsPerFileByte;
  const std::int64_t pictureSteps = 2 * 64 * 32 * kBuiltinStepsPerPicturePixel;
  const int faces = g_LoadedLand.triangleCount;

  std::int64_t work = 0;
  EXPECT_EQ(LoadLand("Pictured.x", &work, fileSteps + pictureSteps - 1), -1.0);
  EXPECT_EQ(work, fileSteps);
  EXPECT_EQ(g_LoadedLand.triangleCount, faces);
  EXPECT_EQ(g_ProgramPaths.landName, "Land.x");

  EXPECT_EQ(LoadLand("Pictured.x", &work, fileSteps + pictureSteps), 0.0);
  EXPECT_EQ(work, fileSteps + pictureSteps);
  EXPECT_EQ(g_ProgramPaths.landName, "Pictured.x");
  EXPECT_EQ(g_LoadedLand.triangleCount, 2);
}

// A scenario that loads, in every frame, a small land naming three pictures of 8192 x 2048 (192 MiB
// decoded, far past what one call may pay for): each call is refused the land by the pictures'
// headers and goes on to its end, and the land before stays.
TEST_F(ScenarioLandTest, AScenarioLoadingALandOfHugePicturesEveryFrameIsRefusedCheaply) {
  for (const char* picture : {"h0.png", "h1.png", "h2.png"})
    std::ofstream(folder_ / picture, std::ios::binary) << PngHeader(8192, 2048);
  std::ofstream(folder_ / "Huge.x") << PicturedLand(0, {"h0.png", "h1.png", "h2.png"});
  const int faces = g_LoadedLand.triangleCount;
  g_Script.systemScriptText = "function OnFrame() out(0, 'loaded ', _LOADLAND('Huge.x'), ' then on') end\n";
  ASSERT_EQ(StartScenario(), 0) << g_Script.systemError.Text();
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(CallSystemLua("OnFrame"), 0);
    EXPECT_EQ(g_Script.systemError.code, 0) << g_Script.systemError.Text();
    EXPECT_EQ(g_Script.systemTextLines.Line(0), "loaded -1.00 then on");
    EXPECT_EQ(g_LoadedLand.triangleCount, faces);
    EXPECT_EQ(g_ProgramPaths.landName, "Land.x");
  }
}

}  // namespace
