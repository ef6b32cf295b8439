// The simulator's application object in a real window with OpenGL: it starts with the generated
// Resources folder, stands the start model on the land and draws frames that show the scene.
#include "app/program/sim_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "app/scene/land_loader.h"
#include "model/model_chips.h"
#include "model/model_variables.h"
#include "platform/ui/main_window.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/qt_idle_pump.h"

namespace {

TEST(SimApplicationGui, StartsWithTheResourcesAndDrawsTheModelOnTheLand) {
  TestApplication();
  QtIdlePump pump;
  TestSimServices sim;
  CSimApplication app(sim.Framework(pump), std::filesystem::path(VANTOR_BIN_DIR), sim.Services());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_GT(g_ModelTables.chipCount, 0);
  ASSERT_NE(g_LoadedLand.mesh, nullptr);

  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(app.UpdateFrame(), kOk);
    ASSERT_EQ(app.DrawFrame(), kOk);
  }
  const Chip& core = *g_ModelTables.chips[0];
  const float ground = g_World.landMesh->TopHeight(core.position.x, core.position.z);
  EXPECT_GT(core.position.y, ground);
  EXPECT_LT(core.position.y - ground, 1.0f);

  RenderDevice& device = *app.Device();
  app.Device()->Present();
  const int w = device.Width(), h = device.Height();
  const std::vector<std::uint32_t> frame = device.ReadPixels(0, 0, w, h);
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(w) * h);
  // Sky above, land below, the model in the middle: many colours, and the middle of the picture (where
  // the model stands) is not the clear colour.
  std::set<std::uint32_t> colours;
  int black = 0;
  for (std::uint32_t pixel : frame) {
    colours.insert(pixel & 0x00FFFFFF);
    black += (pixel & 0x00FFFFFF) == 0 ? 1 : 0;
  }
  EXPECT_GT(colours.size(), 100u);
  EXPECT_LT(black, w * h / 10);
  const std::uint32_t top = frame[static_cast<std::size_t>(h / 10) * w + w / 2] & 0x00FFFFFF;
  const std::uint32_t bottom = frame[static_cast<std::size_t>(h * 9 / 10) * w + w / 2] & 0x00FFFFFF;
  EXPECT_NE(top, bottom);
  app.CloseDevice();
}

// Native scan codes of the arrow keys as the X server delivers them (the Linux input code plus 8).
constexpr quint32 kXUp = 111;
constexpr quint32 kXLeft = 113;
constexpr quint32 kXRight = 114;

// The model's forward direction on the ground: from the core toward the front panel (chip 1, on its
// north side), made horizontal.
Vector3 Forward() {
  Vector3 f = g_ModelTables.chips[1]->position - g_ModelTables.chips[0]->position;
  f.y = 0.0f;
  return f * (1.0f / f.Length());
}

// The user drives the start model with the arrow keys: key events go through the program's keyboard
// filter into its input devices, and the frame update steps the model's variables from them.
TEST(SimApplicationGui, TheArrowKeysDriveAndSteerTheStartModel) {
  TestApplication();
  QtIdlePump pump;
  TestSimServices sim;
  CSimApplication app(sim.Framework(pump), std::filesystem::path(VANTOR_BIN_DIR), sim.Services());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  MainWindow& window = *app.Window();
  window.activateWindow();
  QElapsedTimer waited;
  waited.start();
  while (!window.isActiveWindow() && waited.elapsed() < 3000) QCoreApplication::processEvents();
  ASSERT_TRUE(window.isActiveWindow());

  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      QCoreApplication::processEvents();
      ASSERT_EQ(app.UpdateFrame(), kOk);
      ASSERT_EQ(app.DrawFrame(), kOk);
    }
  };
  const auto key = [&](QEvent::Type type, int qtKey, quint32 scanCode) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
    QKeyEvent event(type, qtKey, Qt::NoModifier, scanCode, 0, 0);
    QCoreApplication::sendEvent(target, &event);
  };
  frames(30);  // the model settles on the land
  const int engine = FindVariable(g_ModelTables, "ENGINE");
  ASSERT_GE(engine, 0);

  // Up held for 90 frames: more than 2 m forward.
  const Vector3 start = g_ModelTables.chips[0]->position;
  const Vector3 forward = Forward();
  key(QEvent::KeyPress, Qt::Key_Up, kXUp);
  frames(90);
  EXPECT_GT(g_ModelTables.variables[engine].value, 0.0f);
  EXPECT_GT((g_ModelTables.chips[0]->position - start).Dot(forward), 2.0f);

  // Up with Left, then with Right: the heading turns to that side. Seen from above in this
  // left-handed world, a turn to the left makes (before x after).y negative.
  const auto turn = [&](int qtKey, quint32 scanCode) {
    const Vector3 before = Forward();
    key(QEvent::KeyPress, qtKey, scanCode);
    frames(30);
    key(QEvent::KeyRelease, qtKey, scanCode);
    frames(10);
    return before.Cross(Forward()).y;
  };
  EXPECT_LT(turn(Qt::Key_Left, kXLeft), -0.05f);
  EXPECT_GT(turn(Qt::Key_Right, kXRight), 0.05f);

  // Released: ENGINE drifts back to 0.
  key(QEvent::KeyRelease, Qt::Key_Up, kXUp);
  frames(15);
  EXPECT_EQ(g_ModelTables.variables[engine].value, 0.0f);

  // The output was set up at start, the wheels' work sounded the jet note, and it went off again.
  const std::vector<std::uint32_t> messages = sim.midi.Messages();
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(std::vector<std::uint32_t>(messages.begin(), messages.begin() + 4),
            (std::vector<std::uint32_t>{0x7DC0u, 0x7EC1u, 0x0007B1u, 0x3F4691u}));
  const auto on = std::find(messages.begin(), messages.end(), 0x1F5090u);
  ASSERT_NE(on, messages.end());
  EXPECT_EQ(std::count(messages.begin(), messages.end(), 0x1F5090u), 1);  // sent once while it sounds
  EXPECT_NE(std::find(on, messages.end(), 0x005090u), messages.end());
  app.CloseDevice();
}

}  // namespace
