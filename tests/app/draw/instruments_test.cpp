// The instrument pass: needle angles for known motion, the on-board picture's layout, and what a
// narrow or low window, the CCD regulation and the About title do.
#include "app/draw/instruments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "tests/app/draw/drawing_fixture.h"
#include "tests/app/recording_partners.h"

namespace {

TEST(Instruments, NeedlesStandAtTheirAnglesForKnownMotion) {
  Chip chip(CollisionShape::kBox, false, 1.0f, 0.2f, 1.0f);
  chip.velocity = Vector3(6.0f, 0.0f, 8.0f);  // 10 m/s
  chip.position = Vector3(0.0f, 100.0f, 0.0f);
  chip.angularVelocity = Vector3(0.0f, 2.0f, 0.0f);
  InstrumentInputs in;
  in.chip0 = &chip;
  in.jetTotal = 0.0f;
  InstrumentMemory memory;
  NeedleAngles a = StepNeedles(in, memory);
  EXPECT_FLOAT_EQ(a.speed, -21.6f);
  EXPECT_FLOAT_EQ(a.heightFast, -360.0f);
  EXPECT_FLOAT_EQ(a.heightSlow, -3.6f);
  EXPECT_FLOAT_EQ(a.yaw, 180.0f - 6.0f);
  EXPECT_FLOAT_EQ(a.jet, -90.0f);
  EXPECT_FLOAT_EQ(a.heading, 0.0f);
  // The acceleration from rest to 10 m/s in one sub-step, smoothed: 0.2 x 0.5 x 10 / (1/300).
  EXPECT_NEAR(a.acceleration, 90.0f - 300.0f, 1e-3f);
  // The yaw smooths: 0.8 x (-6) - 6.
  a = StepNeedles(in, memory);
  EXPECT_FLOAT_EQ(a.yaw, 180.0f - 10.8f);
  EXPECT_NEAR(a.acceleration, 90.0f - 240.0f, 1e-3f);  // no change in velocity: the smoothing decays
  in.jetTotal = 100.0f * (std::exp(1.0f) - 1.0f);
  EXPECT_NEAR(StepNeedles(in, memory).jet, -108.0f, 1e-3f);
  // Facing +x the compass card turns by 90 degrees.
  chip.rotation = Matrix4::Identity().RotateY(0.5f * 3.1415927f);
  EXPECT_NEAR(StepNeedles(in, memory).heading, 90.0f, 1e-3f);
}

TEST(Instruments, ThePictureKeepsColumnsAndRowsAndTheTopFiveBits) {
  std::vector<std::uint32_t> pixels(kCcdSide * kCcdSide, 0xFF000000);
  pixels[5 * kCcdSide + 3] = 0xFFFF8008;  // x 3, y 5: red 255, green 128, blue 8
  pixels[60 * kCcdSide + 1] = 0xFF0000FF;  // x 1, y 60
  CcdPicture picture{};
  CcdFromPixels(pixels, picture);
  EXPECT_EQ(picture[3 * kCcdSide + 5], 31 << 10 | 16 << 5 | 1);
  EXPECT_EQ(picture[1 * kCcdSide + 60], 31);
  EXPECT_EQ(picture[5 * kCcdSide + 3], 0);
  // A short read changes nothing.
  CcdFromPixels(std::vector<std::uint32_t>(10, 0xFFFFFFFF), picture);
  EXPECT_EQ(picture[3 * kCcdSide + 5], 31 << 10 | 16 << 5 | 1);
}

class InstrumentPass : public DrawingFixture {
 protected:
  int Count(const std::string& prefix) {
    return static_cast<int>(std::count_if(device->Calls().begin(), device->Calls().end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // Runs the pass on a back buffer of the given size; returns the number of sprites drawn.
  int Run(int width, int height, InstrumentInputs in) {
    device->Resize(width, height);
    device->ClearCalls();
    const std::size_t before = device->Draws().size();
    in.width = width;
    in.height = height;
    in.chip0 = g_ModelTables.chips[0];
    remoteCalls.clear();
    DrawInstruments(*device, g_World, {g_Camera, g_LoadedLand}, in, memory, picture, true, remote);
    // The views leave the full viewport and depth testing behind them.
    if (width - 395 > 0) {
      EXPECT_EQ(device->State().viewport, (Viewport{0, 0, width, height, 0.0f, 1.0f}));
    }
    EXPECT_TRUE(device->State().flags[static_cast<int>(RenderFlag::DepthTest)]);
    int sprites = 0;
    for (std::size_t i = before; i < device->Draws().size(); ++i) {
      sprites += device->Draws()[i].format == VertexFormat::Screen ? 1 : 0;
    }
    return sprites;
  }
  InstrumentMemory memory;
  CcdPicture picture{};
  std::vector<std::string> remoteCalls;
  recording::Remote remote{[this](const std::string& call) { remoteCalls.push_back(call); }};
};

TEST_F(InstrumentPass, TheWindowSizeAndTheRegulationDecideViewsCaptureAndMeters) {
  InstrumentInputs in;
  in.regulation.ccd = 1;
  remote.players = 2;

  // Wide enough: the capture reads the camera's 64 x 64 block, which shows the other players'
  // vehicles without their markers.
  picture.fill(7);
  const int all = Run(640, 480, in);
  EXPECT_EQ(Count("ReadPixels 151 409 64 64"), 1);
  EXPECT_EQ(picture[0], 0);  // the recording device reads black
  EXPECT_EQ(remoteCalls, std::vector<std::string>{"on-board remote vehicles"});

  // 395 wide: no compass or camera view, meters 4 and 5 left out, the CCD frame still drawn, the
  // picture kept.
  picture.fill(7);
  const int narrow = Run(395, 480, in);
  EXPECT_EQ(Count("ReadPixels"), 0);
  EXPECT_TRUE(remoteCalls.empty());
  EXPECT_EQ(Count("SetViewport 0 409"), 0);
  EXPECT_EQ(picture[100], 7);
  EXPECT_EQ(all - narrow, 2 + 2);  // the bezel and the card, and the fixed heading pair

  // The CCD regulation off: no capture, the picture zeroed, no CCD frame.
  in.regulation.ccd = 0;
  picture.fill(7);
  EXPECT_EQ(Run(640, 480, in), all - 1);
  EXPECT_EQ(Count("ReadPixels"), 0);
  EXPECT_EQ(picture[100], 0);

  // A window lower than the views: nothing is read outside the back buffer, the picture is kept.
  in.regulation.ccd = 1;
  picture.fill(7);
  Run(640, 60, in);
  EXPECT_EQ(Count("ReadPixels"), 0);
  EXPECT_EQ(picture[100], 7);
}

TEST_F(InstrumentPass, TheAboutTitleFadesInAndOutInFifteenFrames) {
  InstrumentInputs in;
  in.showAbout = true;
  int frames = 0;
  while (memory.aboutColor != 0xFFFFFFFF && frames < 100) {
    Run(640, 480, in);
    ++frames;
  }
  EXPECT_EQ(frames, 15);
  in.showAbout = false;
  frames = 0;
  while (memory.aboutColor != 0x00FFFFFF && frames < 100) {
    Run(640, 480, in);
    ++frames;
  }
  EXPECT_EQ(frames, 15);
  const int withoutTitle = Run(640, 480, in);
  memory.aboutColor = 0x11FFFFFF;
  in.showAbout = true;
  EXPECT_EQ(Run(640, 480, in), withoutTitle + 1);
}

}  // namespace
