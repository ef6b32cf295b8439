// The OpenGL device sends the projection, the lights and the material only when they change. A draw
// after any sequence of changes must look as the same draw on a fresh device: a light given under one
// view keeps its place in the world when the view changes, and a material set again after a draw with
// vertex colours (which become OpenGL's diffuse colour) takes effect.
#include "platform/render/gl_device.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "base/view_transforms.h"
#include "platform/media/mesh_data.h"
#include "platform/render/render_matrix.h"
#include "tests/support/qt_test_app.h"

namespace {

constexpr int kSide = 64;

Material Coloured(float r, float g, float b) {
  Material m;
  m.diffuse = {r, g, b, 1.0f};
  m.ambient = {0.1f, 0.1f, 0.1f, 1.0f};
  return m;
}

const Vector3 kSteepEye(0.0f, 4.0f, -0.5f);
const Vector3 kLowEye(0.0f, 1.5f, -4.0f);

std::unique_ptr<GlDevice> MakeDevice() {
  TestApplication();
  std::string error;
  std::unique_ptr<GlDevice> device = GlDevice::Create(kSide, kSide, &error);
  EXPECT_NE(device, nullptr) << error;
  if (!device) return nullptr;
  device->SetTransform(TransformKind::Projection,
                       ToRenderMatrix(PerspectiveFovLH(0.8f, 1.0f, 0.5f, 50.0f)));
  device->SetCullMode(CullMode::None);
  device->SetFlag(RenderFlag::Lighting, true);
  Light light;
  light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.direction[0] = 0.0f;
  light.direction[1] = -1.0f;
  light.direction[2] = 1.0f;
  device->SetLight(0, light);
  device->EnableLight(0, true);
  return device;
}

// A lit square of 2 m lying on y = 0, seen from `eye`, in `material`; the colour at the centre.
std::uint32_t DrawSquare(GlDevice& device, const Vector3& eye, const Material& material) {
  device.SetTransform(TransformKind::View, ToRenderMatrix(LookAtLH(eye, Vector3(), Vector3(0.0f, 1.0f, 0.0f))));
  device.SetTransform(TransformKind::World, ToRenderMatrix(Matrix4::Identity()));
  device.SetMaterial(material);
  std::array<MeshVertex, 6> square;
  const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 6; ++i) square[i] = {{corners[i][0], 0.0f, corners[i][1]}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f}};
  device.Clear(kClearTarget | kClearDepth, 0, 1.0f);
  device.DrawPrimitiveFromMemory(PrimitiveType::TriangleList, VertexFormat::Mesh, square.data(), 2);
  const std::vector<std::uint32_t> centre = device.ReadPixels(kSide / 2, kSide / 2, 1, 1);
  return centre.empty() ? 0 : centre[0] & 0xFFFFFF;
}

// A lit triangle with a green vertex colour over the middle of the view.
void DrawGreenTriangle(GlDevice& device) {
  const ColorVertex triangle[3] = {{-1, 0, -1, 0xFF00FF00}, {0, 0, 1, 0xFF00FF00}, {1, 0, -1, 0xFF00FF00}};
  device.DrawPrimitiveFromMemory(PrimitiveType::TriangleList, VertexFormat::Color, triangle, 1);
}

TEST(GlDeviceState, ADrawAfterChangesLooksAsOnAFreshDevice) {
  const Material red = Coloured(0.9f, 0.2f, 0.1f);
  std::unique_ptr<GlDevice> fresh = MakeDevice();
  ASSERT_NE(fresh, nullptr);
  const std::uint32_t steepRed = DrawSquare(*fresh, kSteepEye, red);
  fresh = MakeDevice();
  ASSERT_NE(fresh, nullptr);
  const std::uint32_t lowRed = DrawSquare(*fresh, kLowEye, red);
  fresh.reset();
  EXPECT_NE(steepRed, 0u);
  EXPECT_NE(lowRed, 0u);

  std::unique_ptr<GlDevice> device = MakeDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(DrawSquare(*device, kSteepEye, red), steepRed);
  // The view changes: the light stays where it is in the world.
  EXPECT_EQ(DrawSquare(*device, kLowEye, red), lowRed);
  // A draw with vertex colours, then the same material as before.
  DrawGreenTriangle(*device);
  EXPECT_EQ(DrawSquare(*device, kLowEye, red), lowRed);
  // The light moves, is switched off and on again.
  Light turned;
  turned.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  turned.direction[1] = -1.0f;
  turned.direction[2] = 0.0f;
  device->SetLight(0, turned);
  const std::uint32_t fromAbove = DrawSquare(*device, kLowEye, red);
  EXPECT_NE(fromAbove, lowRed);
  device->EnableLight(0, false);
  EXPECT_NE(DrawSquare(*device, kLowEye, red), fromAbove);
  device->EnableLight(0, true);
  EXPECT_EQ(DrawSquare(*device, kLowEye, red), fromAbove);
}

}  // namespace
