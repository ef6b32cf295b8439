/*
 * Reads every generated .X mesh through the tests' text reader and checks it. The checks cover
 * counts and indices, winding against vertex normals, outward facing of closed shapes, bounding
 * boxes, the material layout the drawing uses, and that the reader throws on malformed text.
 * Bounds and the small V helpers work on the reader's flat float arrays, where vertex i takes
 * entries 3i to 3i+2. Each test reads the files again, so the tests share no state.
 */
#include "assets/resource_names.h"
#include "tests/assets/x_file_names.h"
#include "tests/assets/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using assets_test::Generated;
using assets_test::ReadGeneratedMesh;
using assets_test::XMesh;

// Starts inverted at plus and minus 1e30 so the first position sets both ends; a mesh without
// positions keeps this inverted box.
struct Box {
  float min[3] = {1e30f, 1e30f, 1e30f};
  float max[3] = {-1e30f, -1e30f, -1e30f};
};

// i % 3 picks the axis from the flat x, y, z sequence, so entry 7 is vertex 2's y.
Box Bounds(const XMesh& mesh) {
  Box b;
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    b.min[i % 3] = std::min(b.min[i % 3], mesh.positions[i]);
    b.max[i % 3] = std::max(b.max[i % 3], mesh.positions[i]);
  }
  return b;
}

struct V {
  float x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V CrossV(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float DotV(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Reads vertex i without bounds checks; index 2 reads floats 6, 7 and 8.
V Position(const XMesh& m, std::uint32_t i) { return {m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]}; }
V Normal(const XMesh& m, std::uint32_t i) { return {m.normals[3 * i], m.normals[3 * i + 1], m.normals[3 * i + 2]}; }

// Counts and indices agree: every face a triangle of existing vertices, one normal and one texture
// coordinate pair per vertex, one material per face, every material index in range.
TEST(Meshes, EveryXFileIsConsistent) {
  for (const std::string& name : XFileNames()) {
    SCOPED_TRACE(name);
    const XMesh mesh = ReadGeneratedMesh(name);
    ASSERT_GT(mesh.FaceCount(), 0u);
    EXPECT_LE(mesh.VertexCount(), 65535u);  // 16-bit indices
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    // Faces index normals exactly as they index positions, which together with equal array sizes
    // gives one normal per vertex.
    EXPECT_EQ(mesh.normalIndices, mesh.indices);
    EXPECT_EQ(mesh.uvs.size(), 2 * mesh.VertexCount());
    EXPECT_EQ(mesh.faceMaterials.size(), mesh.FaceCount());
    ASSERT_FALSE(mesh.materials.empty());
    // ASSERT stops at the first out-of-range index or material before the later loops would read
    // past the arrays.
    for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.VertexCount());
    for (std::uint32_t m : mesh.faceMaterials) ASSERT_LT(m, mesh.materials.size());
    for (float v : mesh.positions) ASSERT_TRUE(std::isfinite(v));
    for (std::size_t i = 0; i < mesh.normals.size(); i += 3) {
      const float len = std::hypot(mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]);
      // Normals must be unit length within 1e-3.
      ASSERT_NEAR(len, 1.0f, 1e-3f) << "normal " << i / 3;
    }
  }
}

// A face is front-facing on the side its winding says ((b - a) x (c - a), clockwise seen from the
// front) and its vertex normals lean the same way, so lighting and culling agree.
TEST(Meshes, WindingAgreesWithTheNormals) {
  for (const std::string& name : XFileNames()) {
    SCOPED_TRACE(name);
    const XMesh mesh = ReadGeneratedMesh(name);
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
      const std::uint32_t* t = &mesh.indices[3 * f];
      const V n = CrossV(Sub(Position(mesh, t[1]), Position(mesh, t[0])), Sub(Position(mesh, t[2]), Position(mesh, t[0])));
      // A squared length below 1e-14, a cross product shorter than 1e-7, marks a degenerate face
      // whose winding says nothing.
      if (DotV(n, n) < 1e-14f) continue;  // a sliver whose facing does not show
      // The three vertex normals are summed but not normalised, since only the sign of the dot
      // product with the face normal is tested.
      const V vn{Normal(mesh, t[0]).x + Normal(mesh, t[1]).x + Normal(mesh, t[2]).x,
                 Normal(mesh, t[0]).y + Normal(mesh, t[1]).y + Normal(mesh, t[2]).y,
                 Normal(mesh, t[0]).z + Normal(mesh, t[1]).z + Normal(mesh, t[2]).z};
      ASSERT_GT(DotV(n, vn), 0) << "face " << f;
    }
  }
}

// Round and box-shaped meshes face away from their centre; the sky faces its centre.
TEST(Meshes, ClosedShapesFaceOutwardsAndTheSkyInwards) {
  // A sign of 1 means normals point away from the origin and -1 means towards it, so each listed
  // shape is assumed centred on the origin.
  const struct {
    const char* name;
    float sign;
  } cases[] = {{"Chip.X", 1}, {"Rudder.X", 1}, {"Trim.X", 1}, {"Wheel.X", 1}, {"Wheel2.X", 1}, {"NWheel.X", 1},
               {"Type0.X", 1}, {"Type2.X", 1}, {"Ball.X", 1}, {"SkyBox.X", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const XMesh mesh = ReadGeneratedMesh(c.name);
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
      const std::uint32_t* t = &mesh.indices[3 * f];
      const V a = Position(mesh, t[0]), b = Position(mesh, t[1]), d = Position(mesh, t[2]);
      const V n = CrossV(Sub(b, a), Sub(d, a));
      // For a face centred at (0.3, 0, 0) with winding normal (1, 0, 0), the dot product is 0.3,
      // which passes with sign 1 and fails with -1.
      const V centre{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
      if (DotV(n, n) < 1e-14f) continue;
      ASSERT_GT(c.sign * DotV(n, centre), 0) << "face " << f;
    }
  }
}

// The extents the drawing and the physics expect: 0.6 x 0.1 x 0.6 panels, 0.6 m wheels 0.1 wide,
// 0.05 thick frames, effects and billboards sized for the drawing's scaling.
TEST(Meshes, SizesMatchTheChipsAndTheDrawing) {
  struct Case {
    const char* name;
    float min[3];
    float max[3];
  };
  const Case cases[] = {
      {"Chip.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Rudder.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Trim.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Type0.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Type2.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Core.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.056f, 0.3f}},
      {"ChipH.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.07f, 0.3f}},
      {"Chip2.X", {-0.3f, -0.025f, -0.3f}, {0.3f, 0.025f, 0.3f}},
      {"RudderF.X", {-0.3f, -0.025f, -0.3f}, {0.3f, 0.025f, 0.3f}},
      {"TrimF.X", {-0.3f, -0.025f, -0.3f}, {0.3f, 0.025f, 0.3f}},
      {"Wheel.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Wheel2.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"NWheel.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"NWheel2.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"WheelT.X", {-0.6f, -0.05f, -0.6f}, {0.6f, 0.05f, 0.6f}},
      {"Jet.X", {-0.3f, -0.2f, -0.3f}, {0.3f, 0.05f, 0.3f}},
      {"Jet2.X", {-0.15f, -0.175f, -0.15f}, {0.15f, 0.15f, 0.15f}},
      {"ARM.X", {-0.3f, -0.05f, -0.3f}, {0.3f, 0.11f, 0.48f}},
      {"Dummy.X", {-0.07f, -0.09f, -0.3f}, {0.07f, 0.09f, 0.07f}},
      {"Ball.X", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Fire.X", {-0.4f, -1.2f, -0.3464f}, {0.4f, 0.22f, 0.3464f}},
      {"Fire2.X", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}},
      {"CheckPoint.X", {-5.3f, -5.3f, -0.3f}, {5.3f, 5.3f, 0.3f}},
      {"water.X", {-300, 0, -300}, {300, 0, 300}},
      {"Dust.X", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {"Splash.X", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {"JetEffect.X", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {"Bullet.X", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {"Compus.X", {-0.18f, -0.02f, -0.26f}, {0.18f, 0.14f, 0.28f}},
      {"SkyBox.X", {-250, -250, -250}, {250, 250, 250}},
  };
  // Each box edge must match within 2e-3 on all three axes, so a mesh that is moved or scaled by a
  // few millimetres fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box b = Bounds(ReadGeneratedMesh(c.name));
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(b.min[axis], c.min[axis], 2e-3f) << "axis " << axis;
      EXPECT_NEAR(b.max[axis], c.max[axis], 2e-3f) << "axis " << axis;
    }
  }
}

// The drawing colours a chip through the first material of its mesh; a ball through its first two.
TEST(Meshes, ColouredPartsUseTheFirstMaterials) {
  // Material 0 must be used by at least 12 faces and be pure white in diffuse.
  for (const char* name : {"Core.X", "Chip.X", "Wheel.X", "Jet.X", "ARM.X", "ChipH.X", "Type3.X", "Chip2.X"}) {
    SCOPED_TRACE(name);
    const XMesh mesh = ReadGeneratedMesh(name);
    // Material 0 covers most of the chip's faces, and is white so the colour shows as given.
    const auto body = std::count(mesh.faceMaterials.begin(), mesh.faceMaterials.end(), 0u);
    EXPECT_GE(body, 12);
    EXPECT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_EQ(mesh.materials[0].diffuse[1], 1.0f);
    EXPECT_EQ(mesh.materials[0].diffuse[2], 1.0f);
  }
  // The ball must have exactly two materials and at least one face using each.
  const XMesh ball = ReadGeneratedMesh("Ball.X");
  ASSERT_EQ(ball.materials.size(), 2u);
  EXPECT_GT(std::count(ball.faceMaterials.begin(), ball.faceMaterials.end(), 0u), 0);
  EXPECT_GT(std::count(ball.faceMaterials.begin(), ball.faceMaterials.end(), 1u), 0);
}

// Each text must make the reader throw. The cases are an empty text, a header that is not the text
// form, a file with no mesh, a face listing four indices over three vertices, a coordinate that is
// not a number, and an unterminated template.
TEST(Meshes, ReaderRefusesFilesItDoesNotUnderstand) {
  for (const char* text : {"", "xof 0302bin 0032", "xof 0303txt 0032\nHeader { 1; 0; 1; }",
                           "xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 4;0,1,2,3;; }",
                           "xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;x;; 1; 3;0,1,2;; }",
                           "xof 0303txt 0032\ntemplate T { <abc"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(assets_test::XTextReader(text).ReadFirstMesh(), std::exception);
  }
}

}  // namespace
