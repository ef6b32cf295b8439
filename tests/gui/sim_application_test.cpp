// The simulator's application object in a real window with OpenGL: it starts with the generated
// Resources folder, stands the start model on the land and draws frames that show the scene.
#include "app/sim_application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "app/land_loader.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/world.h"
#include "tests/gui/test_sim_services.h"
#include "tests/qt_test_app.h"

namespace {

class IdlePump : public EventPump {
 public:
  void ProcessPending() override { QCoreApplication::processEvents(); }
  void WaitForEvents(int) override { QCoreApplication::processEvents(); }
};

TEST(SimApplicationGui, StartsWithTheResourcesAndDrawsTheModelOnTheLand) {
  TestApplication();
  IdlePump pump;
  TestSimServices sim;
  CSimApplication app({nullptr, nullptr, nullptr, &pump}, std::filesystem::path(VANTOR_BIN_DIR), sim.Services());
  ASSERT_EQ(app.Create(), kOk) << app.LastError();
  ASSERT_GT(g_ChipCount, 0);
  ASSERT_NE(g_LandMesh, nullptr);

  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(app.UpdateFrame(), kOk);
    ASSERT_EQ(app.DrawFrame(), kOk);
  }
  const Chip& core = *g_Chips[0];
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

}  // namespace
