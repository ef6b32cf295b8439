// The frame of a model of 511 chips (the most a model file holds) on the start land, compared pixel by
// pixel with a reference picture of the same frame: the chips' colours and lighting, their shadows on
// the land and the water, the land and the sky must stay as they are when the drawing is made faster.
#include "app/program/sim_application.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/scene_placement.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "scenes/big_model.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_idle_pump.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/quiet_ui.h"
#include "tests/support/test_settings_file.h"

namespace {

// The largest difference in one channel that counts as the same colour, as in the other frame tests.
constexpr int kTolerance = 12;
// Pixels beyond it that the picture may have: the vertices of a row of chips drawn together are taken
// to the world before the renderer's own transform, and that rounding may move an edge across a pixel
// centre here and there. A chip drawn in another colour, out of place or not at all changes hundreds.
constexpr int kEdgePixels = 40;

int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

bool SameColour(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > kTolerance) return false;
  }
  return true;
}

class FullModelFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    const FrameworkServices framework{sim_.framework.clock, ui_, sim_.framework.devices, pump_};
    app_ = std::make_unique<CSimApplication>(framework, std::filesystem::path(VANTOR_BIN_DIR), sim_.Services());
    ASSERT_EQ(app_->Create(), kOk) << app_->LastError() << (ui_.texts.empty() ? "" : ui_.texts.front());
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantor_full_model_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << BigModelText();
    const int code = LoadModelFile(file.string().c_str(), false);
    std::filesystem::remove(file);
    ASSERT_EQ(code, kModelOk);
    ASSERT_EQ(g_ModelTables.chipCount, kMaxModelChips);
    ResetVariablesToDefaults(g_ModelTables);
    g_ModelTables.chips[0]->position = Vector3(0.0f, StandingHeight(g_World, 0.0f, 0.0f), 0.0f);
    ResetVehicle(g_World, g_ModelTables, 0, 0.0f);
    // Let the model settle on the land.
    for (int i = 0; i < 45; ++i) {
      ASSERT_EQ(app_->UpdateFrame(), kOk);
      ASSERT_EQ(app_->DrawFrame(), kOk);
    }
  }
  void TearDown() override {
    if (app_) app_->CloseDevice();
  }

  // Draws the frame once more (the world paused), keeps it beside the test binary and counts the
  // pixels that differ from the reference picture `name` by more than the tolerance.
  int DifferencesFromReference(const std::string& name) {
    g_World.paused = 1;
    EXPECT_EQ(app_->DrawFrame(), kOk);
    g_World.paused = 0;
    RenderDevice& device = *app_->Device();
    const int w = device.Width(), h = device.Height();
    const std::vector<std::uint32_t> pixels = device.ReadPixels(0, 0, w, h);
    if (pixels.size() != static_cast<std::size_t>(w) * h) return -1;
    QImage frame(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) frame.setPixel(x, y, pixels[static_cast<std::size_t>(y) * w + x]);
    }
    frame.save(QString::fromStdString(
        (std::filesystem::path(VANTOR_BIN_DIR).parent_path() / "tests" / name).string()));
    const QImage reference(QString(VANTOR_TEST_DATA_DIR) + "/frames/" + QString::fromStdString(name));
    if (reference.isNull() || reference.width() != w || reference.height() != h) {
      ADD_FAILURE() << "no reference picture " << name << " of " << w << " x " << h;
      return -1;
    }
    int different = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        different += SameColour(pixels[static_cast<std::size_t>(y) * w + x], reference.pixel(x, y)) ? 0 : 1;
      }
    }
    return different;
  }

  QuietUi ui_;
  QtIdlePump pump_;
  TestSimServices sim_;
  std::unique_ptr<CSimApplication> app_;
};

TEST_F(FullModelFrame, LooksAsTheReferencePictureFromTheStartCamera) {
  const int different = DifferencesFromReference("full_model_frame.png");
  EXPECT_GE(different, 0);
  EXPECT_LE(different, kEdgePixels);
}

// From above and to the south of the model, through the script view: the shadows fall beside the
// model onto the land, and the land's texture shows around them.
TEST_F(FullModelFrame, LooksAsTheReferencePictureFromAbove) {
  const Vector3 core = g_ModelTables.chips[0]->position;
  g_Camera.viewMode = -1;
  g_Camera.scriptEye.eye = core + Vector3(4.0f, 12.0f, 3.0f);
  g_Camera.scriptEye.lookAt = core + Vector3(4.0f, 0.0f, 9.0f);
  g_Camera.scriptEye.up = Vector3(0.0f, 1.0f, 0.0f);
  const int different = DifferencesFromReference("full_model_frame_above.png");
  EXPECT_GE(different, 0);
  EXPECT_LE(different, kEdgePixels);
}

}  // namespace
