// The vantor window on a real display: menus, one frame of the test scene checked pixel by pixel
// against values computed here, full screen by Alt+Enter, and the simulator's frame limit key and
// frames while minimised.
#include "tests/gui/test_scene.h"
#include "tests/gui/program_framework.h"
#include "tests/gui/scene_test_app.h"
#include "app/program/sim_application.h"
#include "app/scene/scene_states.h"
#include "model/model_tables.h"
#include "platform/render/gl_view.h"
#include "platform/media/mesh_file.h"
#include "platform/ui/main_window.h"
#include "platform/render/render_matrix.h"
#include "base/view_transforms.h"
#include "resources/menu_commands.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/qt_wait.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// How long a window change may take to show (long, for a busy machine; a passing test never waits it).
constexpr int kWindowDeadlineMs = 60000;

// Qt's event queue with a hook on every turn of the frame loop.
class ScriptedPump : public QtEventPump {
 public:
  std::function<void()> onTurn;
  void ProcessPending() override {
    QtEventPump::ProcessPending();
    if (onTurn) onTurn();
  }
};

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
  const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Where a world point lands in a back buffer of this size.
void ProjectToPixel(const float world[3], int width, int height, int* x, int* y) {
  const RenderMatrix viewProjection = ToRenderMatrix(ToMatrix4(TestSceneView()) * ToMatrix4(TestSceneProjection(width, height)));
  float clip[4];
  TransformPoint(viewProjection, world, clip);
  *x = static_cast<int>(std::floor((clip[0] / clip[3] + 1.0f) * 0.5f * width));
  *y = static_cast<int>(std::floor((1.0f - clip[1] / clip[3]) * 0.5f * height));
}

// The fixed-function lighting of one directional light: ambient of the material times the global
// and the light's ambient, plus diffuse times the cosine to the light, clamped, times the texel.
double LitChannel(double material, const float normal[3], double texel) {
  const float* d = kSunDirection;
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double cosine =
      std::max(0.0, -(normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2]) / length);
  const double globalAmbient = (kSceneAmbient & 0xFF) / 255.0;
  const double lit = material * (globalAmbient + kSunAmbient) + material * cosine;
  return std::min(1.0, lit) * texel * 255.0;
}

void ExpectColour(const Rgb& actual, double r, double g, double b, const char* what) {
  constexpr double kTolerance = 6.0;
  EXPECT_NEAR(actual.r, r, kTolerance) << what;
  EXPECT_NEAR(actual.g, g, kTolerance) << what;
  EXPECT_NEAR(actual.b, b, kTolerance) << what;
}

std::string Text(const QRect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
         std::to_string(rect.height());
}

void PressAltEnter(MainWindow& window) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::AltModifier);
  QCoreApplication::sendEvent(target, &release);
}

// Runs the frame loop until it has made this many more frames (or a long time passed, on a very slow
// machine), then closes the window through its Exit command.
void RunFrames(CAppFramework& app, ScriptedPump& pump, std::uint64_t frames) {
  const std::uint64_t target = app.FrameCount() + frames;
  QElapsedTimer timer;
  timer.start();
  pump.onTurn = [&] {
    if (app.FrameCount() >= target || timer.elapsed() > kWindowDeadlineMs) app.HandleMessage({WindowMessage::Command, kCmdExit});
  };
  app.Run();
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
  ScriptedPump pump;
};

}  // namespace

TEST_F(MainWindowTest, OpensWithTheMenusAndTheirKeys) {
  ProgramFramework framework;
  SceneTestApp app(framework.With(pump));
  ASSERT_EQ(app.Create(), kOk);
  MainWindow& window = *app.Window();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Vantor 1.5.B19f");
  QStringList titles;
  for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Setting", "&View", "&Regulation", "&Log", "&Display"}));
  ASSERT_NE(window.Action(kCmdOpenChips), nullptr);
  EXPECT_EQ(window.Action(kCmdOpenChips)->text(), "&Open Chips\tCtrl+O");
  EXPECT_EQ(window.Action(kCmdStop)->text(), "&Stop\t:");
  EXPECT_TRUE(window.Action(kCmdGravity)->isCheckable());
  EXPECT_EQ(window.ClientSize(), QSize(640, 480));
  EXPECT_EQ(app.Device()->Width(), 640);
  EXPECT_EQ(app.Device()->Height(), 480);
  RunFrames(app, pump, 10);
  EXPECT_GE(app.FrameCount(), 10u);
  EXPECT_GT(qobject_cast<GlView*>(window.View())->PaintCount(), 0);
}

TEST_F(MainWindowTest, OneFrameShowsTheLitTexturedMeshWithCullingAndDepthOrder) {
  ProgramFramework framework;
  SceneTestApp app(framework.With(pump));
  ASSERT_EQ(app.Create(), kOk);
  RenderDevice& device = *app.Device();
  const int w = device.Width(), h = device.Height();
  // A stopped scene: the cube stays at angle 0 however long the start took.
  app.frameMoving = false;
  app.SetAngle(0.0f);
  ASSERT_EQ(app.RunFrame(), kOk);
  const std::vector<std::uint32_t> frame = device.ReadPixels(0, 0, w, h);
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(w) * h);

  const float grey = TestSceneLayout::kFrontGrey;
  const float front[3] = {0, 0, -1}, top[3] = {0, 1, 0};
  const double light = 1.0, half = 128.0 / 255.0;
  const struct {
    const char* what;
    float point[3];
    double r, g, b;
  } probes[] = {
      // The front face looks away from the light: ambient only; its two quadrants differ by the texture.
      {"front face, white quadrant", {-0.5f, 0.5f, -1.0f}, LitChannel(grey, front, light),
       LitChannel(grey, front, light), LitChannel(grey, front, light)},
      {"front face, grey quadrant", {0.5f, 0.5f, -1.0f}, LitChannel(grey, front, half),
       LitChannel(grey, front, half), LitChannel(grey, front, half)},
      {"top face, lit from above", {-0.5f, 1.0f, 0.5f}, LitChannel(grey, top, light), LitChannel(grey, top, light),
       LitChannel(grey, top, light)},
      // The red cube stands behind and is drawn after the big one: where both cover a pixel the depth
      // test keeps the big cube's top face.
      {"red cube hidden behind the top face", {0.75f, 0.25f, 2.0f}, LitChannel(grey, top, light),
       LitChannel(grey, top, light), LitChannel(grey, top, light)},
      {"red cube's own top face", {1.25f, 1.0f, 2.75f}, LitChannel(0.9, top, half), LitChannel(0.1, top, half),
       LitChannel(0.1, top, half)},
  };
  for (const auto& probe : probes) {
    int x = 0, y = 0;
    ProjectToPixel(probe.point, w, h, &x, &y);
    ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << probe.what << " at " << x << ", " << y;
    ExpectColour(PixelAt(frame, w, x, y), probe.r, probe.g, probe.b, probe.what);
  }

  ExpectColour(PixelAt(frame, w, 5, 5), 0, 0, 0, "background");

  // The window shows that same frame.
  auto* view = qobject_cast<GlView*>(app.Window()->View());
  ASSERT_NE(view, nullptr);
  const QImage shown = view->grabFramebuffer();
  ASSERT_EQ(shown.size(), QSize(w, h));
  int x = 0, y = 0;
  ProjectToPixel(probes[2].point, w, h, &x, &y);
  const QRgb pixel = shown.pixel(x, y);
  ExpectColour({qRed(pixel), qGreen(pixel), qBlue(pixel)}, probes[2].r, probes[2].g, probes[2].b, "shown top face");

  // From inside the big cube every face of it is a back face and is culled: the middle of the view is
  // empty, and the red cube shows through where the +z face would be.
  const RenderMatrix insideView =
      ToRenderMatrix(LookAtLH(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f)));
  device.SetTransform(TransformKind::View, insideView);
  app.Scene().Draw(device, 0.0f);
  const std::vector<std::uint32_t> inner = device.ReadPixels(0, 0, w, h);
  ExpectColour(PixelAt(inner, w, w / 2, h / 2), 0, 0, 0, "inside the cube, straight ahead");
  const float redFront[3] = {0.75f, 0.75f, 2.0f};
  float clip[4];
  TransformPoint(ToRenderMatrix(ToMatrix4(insideView) * ToMatrix4(TestSceneProjection(w, h))), redFront, clip);
  const int rx = static_cast<int>((clip[0] / clip[3] + 1.0f) * 0.5f * w);
  const int ry = static_cast<int>((1.0f - clip[1] / clip[3]) * 0.5f * h);
  ExpectColour(PixelAt(inner, w, rx, ry), LitChannel(0.9, front, light), LitChannel(0.1, front, light),
               LitChannel(0.1, front, light), "red cube seen from inside");
}

TEST_F(MainWindowTest, AltEnterSwitchesToFullScreenAndBack) {
  ProgramFramework framework;
  SceneTestApp app(framework.With(pump));
  ASSERT_EQ(app.Create(), kOk);
  MainWindow& window = *app.Window();
  const QRect desktop = window.DesktopRect();

  PressAltEnter(window);
  EXPECT_FALSE(app.windowed);
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
  EXPECT_FALSE(window.menuBar()->isVisible());
  EXPECT_EQ(app.Device()->Width(), desktop.width());
  EXPECT_EQ(app.Device()->Height(), desktop.height());
  QtWaitFor([&] { return window.geometry() == desktop; }, kWindowDeadlineMs);
  EXPECT_EQ(window.geometry(), desktop);
  RunFrames(app, pump, 10);  // frames go on in full screen
  EXPECT_GE(app.FrameCount(), 10u);
}

TEST_F(MainWindowTest, AltEnterTwiceComesBackToTheWindow) {
  ProgramFramework framework;
  SceneTestApp app(framework.With(pump));
  ASSERT_EQ(app.Create(), kOk);
  MainWindow& window = *app.Window();
  const QRect bounds = window.geometry();
  PressAltEnter(window);
  QtWaitFor([&] { return window.geometry() == window.DesktopRect(); }, kWindowDeadlineMs);
  PressAltEnter(window);
  EXPECT_TRUE(app.windowed);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(app.Device()->Width(), 640);
  EXPECT_EQ(app.Device()->Height(), 480);
  QtWaitFor([&] { return window.geometry() == bounds; }, kWindowDeadlineMs);
  EXPECT_EQ(window.geometry(), bounds);
  EXPECT_TRUE(window.menuBar()->isVisible());
  EXPECT_TRUE(app.ready);
}

// In full screen the window covers the screen, but its place, which the way back and the next switch
// use, stays the one it left.
TEST_F(MainWindowTest, FullScreenKeepsThePlaceTheWindowLeft) {
  ProgramFramework framework;
  SceneTestApp app(framework.With(pump));
  ASSERT_EQ(app.Create(), kOk);
  MainWindow& window = *app.Window();
  const QRect place(120, 90, window.width(), window.height());
  window.SetBounds(place);
  const auto atPlace = [&] { return window.pos() == place.topLeft() && window.size() == place.size(); };
  ASSERT_TRUE(QtWaitFor(atPlace, kWindowDeadlineMs));
  ASSERT_EQ(window.Bounds(), place);

  PressAltEnter(window);
  ASSERT_FALSE(app.windowed);
  ASSERT_TRUE(QtWaitFor([&] { return window.geometry() == window.DesktopRect(); }, kWindowDeadlineMs));
  EXPECT_EQ(window.Bounds(), place) << Text(window.Bounds());
  EXPECT_EQ(app.windowBounds, place) << Text(app.windowBounds);

  PressAltEnter(window);
  ASSERT_TRUE(app.windowed);
  EXPECT_TRUE(QtWaitFor(atPlace, kWindowDeadlineMs)) << Text(window.geometry());
  EXPECT_EQ(window.Bounds(), place) << Text(window.Bounds());
}

// The simulator's own handling of the window: F7 (delivered by the window's accelerators) switches the
// frame limit, and frames go on while the window is minimised.
TEST_F(MainWindowTest, TheSimulatorSwitchesTheFrameLimitAndKeepsMakingFramesWhileMinimised) {
  TestSimServices sim;
  CSimApplication app(sim.Framework(pump), std::filesystem::path(VANTOR_BIN_DIR), sim.Services());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  MainWindow& window = *app.Window();
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &f7);
  EXPECT_EQ(app.frameInterval, 0u);
  EXPECT_FALSE(window.IsChecked(kCmdLimitFps));
  QCoreApplication::sendEvent(target, &f7);
  EXPECT_EQ(app.frameInterval, 1000u / 30u);
  EXPECT_TRUE(window.IsChecked(kCmdLimitFps));

  window.showMinimized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isMinimized());
  EXPECT_TRUE(app.active);
  const auto ticksBefore = g_ModelTables.ticks;
  RunFrames(app, pump, 10);
  EXPECT_GE(app.FrameCount(), 10u);
  EXPECT_TRUE(window.isMinimized());
  EXPECT_GT(g_ModelTables.ticks, ticksBefore);  // the world stepped
}

namespace {

// The test scene's cube as an X file in text form, naming its texture file.
std::string CubeAsXText(const MeshData& cube, const std::string& textureFile) {
  std::string x = "xof 0303txt 0032\nMesh Cube {\n";
  auto number = [](float v) { return std::to_string(v); };
  x += std::to_string(cube.vertices.size()) + ";\n";
  for (std::size_t i = 0; i < cube.vertices.size(); ++i) {
    const auto& p = cube.vertices[i].position;
    x += number(p[0]) + ";" + number(p[1]) + ";" + number(p[2]) + ";" + (i + 1 < cube.vertices.size() ? "," : ";") + "\n";
  }
  const std::size_t faces = cube.TriangleCount();
  auto faceList = [&] {
    std::string list = std::to_string(faces) + ";\n";
    for (std::size_t f = 0; f < faces; ++f) {
      list += "3;" + std::to_string(cube.indices[f * 3]) + "," + std::to_string(cube.indices[f * 3 + 1]) + "," +
              std::to_string(cube.indices[f * 3 + 2]) + ";" + (f + 1 < faces ? "," : ";") + "\n";
    }
    return list;
  };
  x += faceList();
  const MeshMaterial& m = cube.materials[0];
  x += "MeshMaterialList {\n1;\n" + std::to_string(faces) + ";\n";
  for (std::size_t f = 0; f < faces; ++f) x += std::string("0") + (f + 1 < faces ? "," : ";") + "\n";
  x += "Material {\n" + number(m.diffuse[0]) + ";" + number(m.diffuse[1]) + ";" + number(m.diffuse[2]) + ";" +
       number(m.diffuse[3]) + ";;\n0.000000;\n0.000000;0.000000;0.000000;;\n0.000000;0.000000;0.000000;;\n";
  x += "TextureFilename {\n\"" + textureFile + "\";\n}\n}\n}\n";
  x += "MeshNormals {\n" + std::to_string(cube.vertices.size()) + ";\n";
  for (std::size_t i = 0; i < cube.vertices.size(); ++i) {
    const auto& n = cube.vertices[i].normal;
    x += number(n[0]) + ";" + number(n[1]) + ";" + number(n[2]) + ";" + (i + 1 < cube.vertices.size() ? "," : ";") + "\n";
  }
  x += faceList() + "}\n";
  x += "MeshTextureCoords {\n" + std::to_string(cube.vertices.size()) + ";\n";
  for (std::size_t i = 0; i < cube.vertices.size(); ++i) {
    const auto& t = cube.vertices[i].texCoord;
    x += number(t[0]) + ";" + number(t[1]) + ";" + (i + 1 < cube.vertices.size() ? "," : ";") + "\n";
  }
  x += "}\n}\n";
  return x;
}

}  // namespace

TEST_F(MainWindowTest, MeshLoadedFromAnXFileDrawsLikeTheHandMadeOne) {
  // The cube written as an X file with its checker texture as a PNG, read back through CMeshFile and
  // drawn through the device: every probe of the hand-made cube must show the same colour.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const float grey = TestSceneLayout::kFrontGrey;
  const MeshData handMade = MakeCube(TestSceneLayout::kHalfSize, CheckeredMaterial(grey, grey, grey));
  const Image checker = MakeCheckerTexture(64);
  QImage png(checker.rgba.data(), checker.width, checker.height, checker.width * 4, QImage::Format_RGBA8888);
  ASSERT_TRUE(png.save(folder.filePath("Checker.png")));
  const std::string text = CubeAsXText(handMade, "Checker.png");
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  CMeshFile file("CD3DFile_Mesh", g_ProgramPictures);
  std::string error;
  ASSERT_TRUE(file.LoadFromMemory(bytes, folder.path().toStdString(), error)) << error;
  ASSERT_EQ(file.Data().indices, handMade.indices);
  ASSERT_NE(file.Data().materials[0].texture, nullptr);

  auto draw = [&](const MeshData* mesh) {
    ProgramFramework framework;
    SceneTestApp app(framework.With(pump));
    if (mesh) app.Scene().SetMainMesh(*mesh);
    EXPECT_EQ(app.Create(), kOk);
    app.frameMoving = false;
    app.RunFrame();
    return app.Device()->ReadPixels(0, 0, app.Device()->Width(), app.Device()->Height());
  };
  const std::vector<std::uint32_t> expected = draw(nullptr);
  const std::vector<std::uint32_t> loaded = draw(&file.Data());
  ASSERT_EQ(expected.size(), loaded.size());
  std::size_t different = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Rgb a = PixelAt(expected, 1, static_cast<int>(i), 0), b = PixelAt(loaded, 1, static_cast<int>(i), 0);
    if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2) ++different;
  }
  EXPECT_EQ(different, 0u);
}
