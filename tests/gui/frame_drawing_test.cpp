// The whole frame drawing in a real window with OpenGL: the start scene shows the sky, the land, the
// model's chips in their colours with shadows under them, translucent water, the HUD text and the
// meters; the on-board camera's picture is read the right way up. Probes sit where the test projects
// the scene's points, and compare frames drawn with a feature on and off.
#include "app/program/sim_application.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <vector>

#include "app/scene/camera.h"
#include "app/draw/instruments.h"
#include "app/scene/scene_meshes.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "physics/land_mesh.h"
#include "base/view_transforms.h"
#include "physics/water.h"
#include "physics/world.h"
#include "tests/gui/test_sim_services.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/qt_idle_pump.h"
#include "tests/support/test_settings_file.h"

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
  static int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
  static int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
  static int Brightness(std::uint32_t p) { return Red(p) + Green(p) + Blue(p); }

  // Pixels of a rectangle that differ from `other` by more than `tolerance` in some channel.
  int Differences(const Frame& other, int x0, int y0, int x1, int y1, int tolerance = 12) const {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t a = At(x, y), b = other.At(x, y);
        if (std::abs(Red(a) - Red(b)) > tolerance || std::abs(Green(a) - Green(b)) > tolerance ||
            std::abs(Blue(a) - Blue(b)) > tolerance) {
          ++count;
        }
      }
    }
    return count;
  }

  void Save(const std::filesystem::path& file) const {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) image.setPixel(x, y, At(x, y));
    }
    image.save(QString::fromStdString(file.string()));
  }
};

class FrameDrawingGui : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    app_ = std::make_unique<CSimApplication>(sim_.Framework(pump_), std::filesystem::path(VANTOR_BIN_DIR),
                                             sim_.Services());
    ASSERT_EQ(app_->Create(), kOk) << app_->LastError();
    ASSERT_GT(g_ModelTables.chipCount, 0);
    // Let the model settle on the land.
    for (int i = 0; i < 45; ++i) {
      ASSERT_EQ(app_->UpdateFrame(), kOk);
      ASSERT_EQ(app_->DrawFrame(), kOk);
    }
  }
  void TearDown() override {
    if (app_) app_->CloseDevice();
  }

  // Draws one more frame of the same scene (the world is paused so nothing moves) and reads it back.
  Frame Draw() {
    g_World.paused = 1;
    EXPECT_EQ(app_->DrawFrame(), kOk);
    g_World.paused = 0;
    RenderDevice& device = *app_->Device();
    Frame frame{device.Width(), device.Height(), device.ReadPixels(0, 0, device.Width(), device.Height())};
    EXPECT_EQ(frame.pixels.size(), static_cast<std::size_t>(frame.width) * frame.height);
    return frame;
  }

  // Where a world point lands on the screen with the frame's camera.
  void Project(const Vector3& p, int& x, int& y) const {
    const RenderDevice& device = *app_->Device();
    const float aspect = static_cast<float>(device.Width()) / static_cast<float>(device.Height());
    const float fov = (g_Camera.viewMode == kViewOnBoard ? g_Camera.zoom : g_Camera.fieldOfView) * 0.017453292f;
    const Matrix4 projection = PerspectiveFovLH(fov, aspect, 1.0f, app_->settings.fogLevel);
    const Vector3 clip = p.TransformCoord(g_Camera.viewMatrix * projection);
    x = static_cast<int>(std::lround((clip.x + 1.0f) * 0.5f * static_cast<float>(device.Width())));
    y = static_cast<int>(std::lround((1.0f - clip.y) * 0.5f * static_cast<float>(device.Height())));
  }

  QtIdlePump pump_;
  TestSimServices sim_;
  std::unique_ptr<CSimApplication> app_;
};

TEST_F(FrameDrawingGui, TheStartSceneShowsSkyLandChipsShadowsWaterHudAndMeters) {
  const Frame frame = Draw();
  frame.Save(std::filesystem::path(VANTOR_BIN_DIR).parent_path() / "tests" / "frame_drawing_start_scene.png");
  const int w = frame.width, h = frame.height;

  // Sky at the top centre, land below the model: neither is the clear colour, and they differ.
  const std::uint32_t sky = frame.At(w / 2, h / 20) & 0xFFFFFF;
  const std::uint32_t land = frame.At(w / 2, h * 17 / 20) & 0xFFFFFF;
  EXPECT_NE(sky, 0u);
  EXPECT_NE(land, 0u);
  EXPECT_NE(sky, land);

  // The blue panels of the model (COLOR #3060C0): the pixel at a panel's centre is blue above all.
  int blue = 0;
  for (int i = 1; i < g_ModelTables.chipCount; ++i) {
    const Chip& chip = *g_ModelTables.chips[i];
    if (FloatToInt<int>(chip.color) != 0x3060C0) continue;
    int x, y;
    Project(chip.position + Vector3(0.0f, 0.05f, 0.0f), x, y);
    const std::uint32_t p = frame.At(x, y);
    blue += Frame::Blue(p) > Frame::Red(p) + 20 && Frame::Blue(p) > Frame::Green(p) ? 1 : 0;
  }
  EXPECT_GE(blue, 3);

  // The on-board camera's picture (the chip looks along the land, sky above): its top rows are
  // brighter than its bottom rows, as in the window.
  auto rowBrightness = [](int y) {
    int sum = 0;
    for (int x = 0; x < kCcdSide; ++x) {
      const std::int32_t v = g_Frame.ccdImage[static_cast<std::size_t>(x) * kCcdSide + y];
      sum += ((v >> 10) & 31) + ((v >> 5) & 31) + (v & 31);
    }
    return sum;
  };
  EXPECT_GT(rowBrightness(4), rowBrightness(kCcdSide - 5));
  int ccdTop = 0, ccdBottom = 0;
  for (int x = 4; x < kCcdSide - 4; ++x) {
    ccdTop += Frame::Brightness(frame.At(w - 489 + x, h - 71 + 4));
    ccdBottom += Frame::Brightness(frame.At(w - 489 + x, h - 71 + kCcdSide - 5));
  }
  EXPECT_GT(ccdTop, ccdBottom);
}

TEST_F(FrameDrawingGui, ShadowsHudTextAndMetersCanBeSwitchedOff) {
  const Frame all = Draw();
  const int w = all.width, h = all.height;
  ShowFlags& show = app_->settings.showFlags;

  // Shadows darken the land around the model's footprint and brighten nothing.
  show.showShadowFlag = 0;
  const Frame noShadow = Draw();
  noShadow.Save(std::filesystem::path(VANTOR_BIN_DIR).parent_path() / "tests" / "frame_drawing_no_shadow.png");
  show.showShadowFlag = 1;
  int cx, cy;
  Project(g_ModelTables.chips[0]->position, cx, cy);
  int darker = 0, brighter = 0;
  for (int y = cy - 80; y < cy + 80; ++y) {
    for (int x = cx - 120; x < cx + 120; ++x) {
      const int d = Frame::Brightness(all.At(x, y)) - Frame::Brightness(noShadow.At(x, y));
      darker += d < -12 ? 1 : 0;
      brighter += d > 12 ? 1 : 0;
    }
  }
  EXPECT_GT(darker, 200);
  EXPECT_EQ(brighter, 0);

  // The regulation letters and the view letter (red "A") at the top right.
  show.showRegulation = 0;
  const Frame noRegulation = Draw();
  show.showRegulation = 1;
  EXPECT_GT(all.Differences(noRegulation, w - 215, 5, w - 10, 35), 100);
  int red = 0;
  for (int y = 12; y < 30; ++y) {
    for (int x = w - 206; x < w - 190; ++x) {
      const std::uint32_t p = all.At(x, y);
      red += Frame::Red(p) > 180 && Frame::Green(p) < 90 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 5);

  // The five meters at the bottom right, and the height and jet numbers under them.
  show.showMeter = 0;
  const Frame noMeters = Draw();
  show.showMeter = 1;
  EXPECT_GT(all.Differences(noMeters, w - 128, h - 117, w - 16, h - 16), 2000);  // meter 1
  EXPECT_GT(all.Differences(noMeters, w - 410, h - 86, w - 316, h - 10), 1000);  // meters 4 and 5
  EXPECT_GT(all.Differences(noMeters, w - 200, h - 62, w - 150, h - 48), 20);    // the height number

  // The variable list at the bottom left.
  show.showVariable = 0;
  const Frame noVariables = Draw();
  show.showVariable = 1;
  EXPECT_GT(all.Differences(noVariables, 10, h - 60, 150, h - 20), 100);
}

TEST_F(FrameDrawingGui, WaterIsDrawnTranslucentOverTheSeaFloor) {
  // A spot of open sea: the land lies well below the water surface there.
  Vector3 sea;
  bool found = false;
  for (int r = 20; r < 400 && !found; r += 10) {
    for (int a = 0; a < 16 && !found; ++a) {
      const float x = static_cast<float>(r) * std::cos(static_cast<float>(a) * 0.3927f);
      const float z = static_cast<float>(r) * std::sin(static_cast<float>(a) * 0.3927f);
      const float ground = g_World.landMesh->TopHeight(x, z);
      if (ground > -1000.0f && ground < g_WaterLevel - 2.0f) {
        sea = Vector3(x, g_WaterLevel, z);
        found = true;
      }
    }
  }
  ASSERT_TRUE(found) << "the generated land has no sea near the start";
  // Look straight down at it from 15 m through the script view.
  g_Camera.viewMode = -1;
  g_Camera.scriptEye.eye = sea + Vector3(0.0f, 15.0f, 0.01f);
  g_Camera.scriptEye.lookAt = sea;
  g_Camera.scriptEye.up = Vector3(0.0f, 0.0f, 1.0f);
  const Frame withWater = Draw();
  withWater.Save(std::filesystem::path(VANTOR_BIN_DIR).parent_path() / "tests" / "frame_drawing_water.png");
  const int w = withWater.width, h = withWater.height;

  ASSERT_TRUE(g_Meshes[kMeshWater]);
  ASSERT_FALSE(g_Meshes[kMeshWater]->file.Materials().empty());
  const float alpha = g_Meshes[kMeshWater]->file.Materials()[0].diffuse[3];
  EXPECT_GT(alpha, 0.0f);
  EXPECT_LT(alpha, 1.0f);
  std::unique_ptr<MeshHolder> water = std::move(g_Meshes[kMeshWater]);
  const Frame withoutWater = Draw();
  g_Meshes[kMeshWater] = std::move(water);

  // The water changes the centre of the view, and the sea floor still shows through it: the floor's
  // brightness differences survive under the water.
  EXPECT_GT(withWater.Differences(withoutWater, w / 2 - 40, h / 2 - 40, w / 2 + 40, h / 2 + 40), 3000);
  int floorRange = 0, waterRange = 0;
  int floorMin = 1000, floorMax = 0, waterMin = 1000, waterMax = 0;
  for (int y = h / 2 - 40; y < h / 2 + 40; ++y) {
    for (int x = w / 2 - 40; x < w / 2 + 40; ++x) {
      floorMin = std::min(floorMin, Frame::Brightness(withoutWater.At(x, y)));
      floorMax = std::max(floorMax, Frame::Brightness(withoutWater.At(x, y)));
      waterMin = std::min(waterMin, Frame::Brightness(withWater.At(x, y)));
      waterMax = std::max(waterMax, Frame::Brightness(withWater.At(x, y)));
    }
  }
  floorRange = floorMax - floorMin;
  waterRange = waterMax - waterMin;
  EXPECT_GT(floorRange, 30);
  EXPECT_GT(waterRange, floorRange / 4);
}

}  // namespace
