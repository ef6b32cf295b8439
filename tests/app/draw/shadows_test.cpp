// Shadows: the polygon clipping against a land face, and the fans a box casts onto a flat face and
// onto the water, read back from the line buffer of a RecordingDevice.
#include "app/draw/shadows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/scene/camera.h"
#include "app/scene/scene_meshes.h"
#include "physics/chip.h"
#include "physics/land_mesh.h"
#include "physics/water.h"
#include "platform/render/recording_device.h"

namespace {

// Area of a planar polygon (any orientation).
float Area(std::span<const Vector3> p) {
  Vector3 sum;
  for (std::size_t i = 0; i < p.size(); ++i) sum = sum + p[i].Cross(p[(i + 1) % p.size()]);
  return 0.5f * sum.Length();
}

std::unique_ptr<LandMesh> OneFace(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 positions[] = {a, b, c};
  const std::uint32_t indices[] = {0, 1, 2};
  return LandMesh::FromArrays(positions, indices);
}

TEST(ShadowClip, APolygonIsCutToATiltedFace) {
  // A face tilted about x, and a square in its plane larger than the face.
  const Vector3 a(0, 0, 0), b(0, 2, 4), c(4, 0, 0);
  auto land = OneFace(a, b, c);
  ASSERT_NE(land, nullptr);
  const LandTriangle& face = land->triangles[0];
  const Vector3 u = (b - a).NormalizeSafe(), v(1, 0, 0);
  const Vector3 big[] = {a - u * 2 - v * 2, a + u * 8 - v * 2, a + u * 8 + v * 8, a - u * 2 + v * 8};
  std::array<Vector3, kMaxShadowPoints> out;
  const int k = ClipToTriangle(big, face, out);
  ASSERT_GE(k, 3);
  EXPECT_NEAR(Area({out.data(), static_cast<std::size_t>(k)}), Area(std::array{a, b, c}), 1e-3f);
  for (int i = 0; i < k; ++i) {
    EXPECT_NEAR((out[i] - a).Dot(face.normal), 0.0f, 1e-4f);
    EXPECT_TRUE(face.InsideEdgePlanes(out[i] - face.normal * 0.0f) || (out[i] - a).Length() < 1e-3f ||
                (out[i] - b).Length() < 1e-3f || (out[i] - c).Length() < 1e-3f);
  }
  // A small square well inside keeps its four corners.
  const Vector3 centre = (a + b + c) * (1.0f / 3.0f);
  const Vector3 small[] = {centre - u * 0.1f - v * 0.1f, centre + u * 0.1f - v * 0.1f, centre + u * 0.1f + v * 0.1f,
                           centre - u * 0.1f + v * 0.1f};
  EXPECT_EQ(ClipToTriangle(small, face, out), 4);
  // One wholly outside leaves nothing.
  const Vector3 away[] = {a - v * 5, a - v * 6, a - v * 6 + u, a - v * 5 + u};
  EXPECT_EQ(ClipToTriangle(away, face, out), 0);
}

TEST(ShadowClip, AnOddOutlineNeverWritesPastThePolygonsEnd) {
  // Points alternating across the plane: every edge crosses it, and an inside-to-outside edge adds two
  // points, so 32 points would ask for 48.
  std::vector<Vector3> zigzag;
  for (int i = 0; i < kMaxShadowPoints; ++i) zigzag.emplace_back(static_cast<float>(i), 0.0f, i % 2 == 0 ? -1.0f : 1.0f);
  std::array<Vector3, kMaxShadowPoints> out;
  EXPECT_LE(ClipPolygon(Vector3(0, 0, 1), Vector3(), zigzag, out), kMaxShadowPoints);
  // Non-finite points count as outside and make no crossing: what is left is finite.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3 broken[] = {{0, 0, -1}, {nan, nan, nan}, {1, 0, -1}, {2, 0, -1}};
  const int k = ClipPolygon(Vector3(0, 0, 1), Vector3(), broken, out);
  EXPECT_EQ(k, 3);
  for (int i = 0; i < k; ++i) EXPECT_TRUE(std::isfinite(out[i].x + out[i].y + out[i].z));
  EXPECT_EQ(ShadowColor(0.0f), 0x88111111u);
  EXPECT_EQ(ShadowColor(-1.0f), 0x00111111u);
}

class ShadowDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_LineVertexBuffer = device.CreateVertexBuffer(VertexFormat::Color, kLineVertexCount);
    // A flat square of two faces at height 0.
    const Vector3 positions[] = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
    const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    land = LandMesh::FromArrays(positions, indices);
    land->ClearCoarse();
    land->GatherCoarse(Vector3(), 30.0f);
    land->ClearFrame();
    land->GatherFrame(Vector3(), 30.0f);
    ASSERT_EQ(land->frameCount, 2);
  }

  // The fans drawn since `first`: their points and colour. The shadows come as triangle lists, each fan
  // as triangles that share its first point, the next one starting where the last one ended.
  struct Fan {
    std::vector<Vector3> points;
    std::uint32_t color;
  };
  std::vector<Fan> Fans(std::size_t first) {
    std::vector<Fan> fans;
    for (std::size_t i = first; i < device.Draws().size(); ++i) {
      const RecordingDevice::Draw& d = device.Draws()[i];
      if (d.format != VertexFormat::Color || d.type != PrimitiveType::TriangleList) continue;
      const auto* v = reinterpret_cast<const ColorVertex*>(d.vertexBytes.data());
      auto at = [&](int k) { return Vector3(v[k].x, v[k].y, v[k].z); };
      for (int t = 0; t < d.primitiveCount; ++t) {
        const Vector3 a = at(3 * t), b = at(3 * t + 1), c = at(3 * t + 2);
        const bool continues = !fans.empty() && fans.back().color == v[3 * t].color &&
                               fans.back().points.front() == a && fans.back().points.back() == b;
        if (continues) {
          fans.back().points.push_back(c);
        } else {
          fans.push_back({{a, b, c}, v[3 * t].color});
        }
      }
    }
    return fans;
  }

  static Chip Box(float height) {
    Chip chip(CollisionShape::kBox, false, 1.0f, 0.2f, 1.0f);
    chip.position = Vector3(0.3f, height, 0.3f);
    chip.worldMatrix = chip.rotation.Translate(chip.position);
    return chip;
  }

  RecordingDevice device;
  std::unique_ptr<LandMesh> land;
  ChipDrawOptions options;
};

TEST_F(ShadowDrawing, ABoxOnTheFaceCastsAFullQuadAndARaisedOneMovesAndFades) {
  const Chip onFace = Box(0.0f);
  std::size_t first = device.Draws().size();
  DrawChipShadow(device, g_Camera, onFace, land.get(), options);
  std::vector<Fan> fans = Fans(first);
  // One piece per face it straddles (the square's diagonal cuts it), together the whole box; the water
  // shadow lies lower.
  float area = 0.0f;
  int onLand = 0;
  for (const Fan& fan : fans) {
    if (fan.points[0].y > g_WaterLevel + 0.1f) {
      ++onLand;
      EXPECT_EQ(fan.color, 0x88111111u);
      area += Area(fan.points);
      for (const Vector3& p : fan.points) EXPECT_NEAR(p.y, 0.0f, 1e-5f);  // lifted 0.01 along the normal, lowered 0.01
    }
  }
  EXPECT_EQ(onLand, 2);
  EXPECT_NEAR(area, 1.0f, 1e-4f);

  // Raised by d = 2: the shadow moves d / 2 toward -z and fades.
  const Chip raised = Box(2.0f);
  first = device.Draws().size();
  DrawChipShadow(device, g_Camera, raised, land.get(), options);
  fans = Fans(first);
  ASSERT_FALSE(fans.empty());
  float minZ = 100.0f;
  for (const Fan& fan : fans) {
    if (fan.points[0].y < g_WaterLevel + 0.1f) continue;
    EXPECT_LT(fan.color >> 24, 0x88u);
    EXPECT_GT(fan.color >> 24, 0u);
    for (const Vector3& p : fan.points) minZ = std::min(minZ, p.z);
  }
  EXPECT_NEAR(minZ, 0.3f - 0.5f - 1.0f, 1e-4f);

  // Ten or more along the light above the face: alpha 0, and such a fan is left out.
  first = device.Draws().size();
  DrawChipShadow(device, g_Camera, Box(12.0f), land.get(), options);
  for (const Fan& fan : Fans(first)) EXPECT_LT(fan.points[0].y, g_WaterLevel + 0.1f);
}

TEST_F(ShadowDrawing, TheWaterShadowLiesOnTheSurfaceAndNeedsTheBodyAboveIt) {
  std::size_t first = device.Draws().size();
  DrawChipShadow(device, g_Camera, Box(3.0f), nullptr, options);
  std::vector<Fan> fans = Fans(first);
  ASSERT_EQ(fans.size(), 1u);
  for (const Vector3& p : fans[0].points) EXPECT_FLOAT_EQ(p.y, g_WaterLevel - 0.01f);
  // A corner 0.05 under the water: a box keeps its water shadow, a cylinder loses it.
  Chip box = Box(g_WaterLevel - 0.05f);
  first = device.Draws().size();
  DrawChipShadow(device, g_Camera, box, nullptr, options);
  EXPECT_EQ(Fans(first).size(), 1u);
  Chip cylinder(CollisionShape::kCylinder, false, 1.0f, 0.2f, 1.0f);
  cylinder.position = Vector3(0, g_WaterLevel - 0.05f, 0);
  cylinder.worldMatrix = cylinder.rotation.Translate(cylinder.position);
  first = device.Draws().size();
  DrawChipShadow(device, g_Camera, cylinder, nullptr, options);
  EXPECT_TRUE(Fans(first).empty());
}

TEST_F(ShadowDrawing, HiddenBodiesTouchNothingAndSwitchedOffShadowsOnlySetTheEndStates) {
  Chip cowl = Box(1.0f);
  cowl.bodyKind = BodyKind::kCowl;
  options.showCowl = false;
  device.ClearCalls();
  DrawChipShadow(device, g_Camera, cowl, land.get(), options);
  EXPECT_TRUE(device.Calls().empty());

  options.showCowl = true;
  options.showShadow = false;
  device.ClearCalls();
  DrawChipShadow(device, g_Camera, Box(1.0f), land.get(), options);
  const std::vector<std::string> ends = {"SetCullMode 2", "SetDepthFunc 3", "SetFlag AlphaBlend 0",
                                         "SetFlag DepthWrite 1"};
  EXPECT_EQ(device.Calls(), ends);

  // A frame chip (variant 1) writes its points but draws no fan.
  options.showShadow = true;
  Chip frame = Box(0.5f);
  frame.variant = 1;
  const std::size_t first = device.Draws().size();
  DrawChipShadow(device, g_Camera, frame, land.get(), options);
  EXPECT_TRUE(Fans(first).empty());
}

TEST_F(ShadowDrawing, AFramesShadowsComeInOneDrawInTheOrderOfTheirBodies) {
  // The batch holds what the bodies drawn one by one would draw, in the same order, as one draw with
  // the shadow states set once.
  Chip second = Box(1.5f);
  second.position = Vector3(-4.0f, 1.5f, 2.0f);
  second.worldMatrix = second.rotation.Translate(second.position);
  const Chip bodies[] = {Box(0.0f), second, Box(3.0f)};
  std::vector<std::uint8_t> oneByOne;
  for (const Chip& body : bodies) {
    const std::size_t first = device.Draws().size();
    DrawChipShadow(device, g_Camera, body, land.get(), options);
    ASSERT_EQ(device.Draws().size(), first + 1);
    const std::vector<std::uint8_t>& bytes = device.Draws().back().vertexBytes;
    oneByOne.insert(oneByOne.end(), bytes.begin(), bytes.end());
  }
  ShadowBatch batch;
  BeginShadows(batch, land.get());
  for (const Chip& body : bodies) AddChipShadow(batch, body, land.get(), options);
  const std::size_t first = device.Draws().size();
  device.ClearCalls();
  DrawShadows(device, g_Camera, batch);
  ASSERT_EQ(device.Draws().size(), first + 1);
  EXPECT_EQ(device.Draws().back().vertexBytes, oneByOne);
  EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "SetFlag AlphaBlend 1"), 1);
  EXPECT_EQ(device.Calls().back(), "SetFlag DepthWrite 1");
  EXPECT_TRUE(batch.triangles.empty());
}

TEST_F(ShadowDrawing, AFaceFarAlongTheLightStillGetsItsPieceWhileItShows) {
  // A small face 4 m toward -z: the shadow of a box 8 m up falls on it (faded, not gone); a box 12 m up
  // casts none there.
  const Vector3 positions[] = {{-0.7f, 0, -4.7f}, {-0.7f, 0, -2.7f}, {1.3f, 0, -3.7f}};
  const std::uint32_t indices[] = {0, 1, 2};
  std::unique_ptr<LandMesh> far = LandMesh::FromArrays(positions, indices);
  far->ClearCoarse();
  far->GatherCoarse(Vector3(), 30.0f);
  far->ClearFrame();
  far->GatherFrame(Vector3(), 30.0f);
  ASSERT_EQ(far->frameCount, 1);
  auto onLand = [&](float height) {
    const std::size_t first = device.Draws().size();
    DrawChipShadow(device, g_Camera, Box(height), far.get(), options);
    std::vector<Fan> fans;
    for (const Fan& fan : Fans(first)) {
      if (fan.points[0].y > g_WaterLevel + 0.1f) fans.push_back(fan);
    }
    return fans;
  };
  const std::vector<Fan> fans = onLand(8.0f);
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_GT(fans[0].color >> 24, 0u);
  EXPECT_GT(Area(fans[0].points), 0.5f);
  EXPECT_TRUE(onLand(12.0f).empty());
}

}  // namespace
