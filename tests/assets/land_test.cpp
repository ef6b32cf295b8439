#include "assets/land.h"
#include "assets/resource_names.h"
#include "physics/land_mesh.h"
#include "physics/water.h"
#include "tests/assets/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using assets_test::XMesh;

const XMesh& Land() {
  static const XMesh land = assets_test::ReadGeneratedMesh(assets::kLandFileName);
  return land;
}

// The surface values the land loader makes of a material's emissive colour.
struct Surface {
  float spinDamping, friction, friction2;
  bool collides;
};

Surface SurfaceOf(const assets_test::XMaterial& m) {
  return {m.emissive[0], std::max(0.0f, m.emissive[1] + 1), std::max(0.0f, m.emissive[2] + 1), m.emissive[0] >= 0};
}

struct Triangle {
  float p[3][3];
  std::uint32_t material;
  float CentreX() const { return (p[0][0] + p[1][0] + p[2][0]) / 3; }
  float CentreY() const { return (p[0][1] + p[1][1] + p[2][1]) / 3; }
  float CentreZ() const { return (p[0][2] + p[1][2] + p[2][2]) / 3; }
  // The unit normal (b - a) x (c - a), the way the land's collision mesh computes it.
  void Normal(float n[3]) const {
    const float u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const float len = std::hypot(n[0], n[1], n[2]);
    for (int i = 0; i < 3; ++i) n[i] /= len;
  }
  float MaxRadius() const {
    float r = 0;
    for (const auto& q : p) r = std::max(r, std::hypot(q[0], q[2]));
    return r;
  }
};

std::vector<Triangle> Triangles() {
  const XMesh& land = Land();
  std::vector<Triangle> out(land.FaceCount());
  for (std::size_t f = 0; f < land.FaceCount(); ++f) {
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) out[f].p[k][a] = land.positions[3 * land.indices[3 * f + k] + a];
    out[f].material = land.faceMaterials[f];
  }
  return out;
}

int MaterialNamed(const char* texture) {
  const auto& mats = Land().materials;
  for (std::size_t i = 0; i < mats.size(); ++i)
    if (mats[i].texture == texture) return static_cast<int>(i);
  return -1;
}

// The land as the world's collision mesh holds it.
const LandMesh& Collision() {
  static const std::unique_ptr<LandMesh> mesh = [] {
    std::vector<Vector3> positions;
    const auto& p = Land().positions;
    for (std::size_t i = 0; i < p.size(); i += 3) positions.emplace_back(p[i], p[i + 1], p[i + 2]);
    return LandMesh::FromArrays(positions, Land().indices);
  }();
  if (mesh == nullptr) throw std::runtime_error("the collision mesh refuses the land");
  return *mesh;
}

float TopHeight(float x, float z) { return Collision().TopHeight(x, z); }

// Within what the land loader reads: 16-bit indices (even when each face corner became a vertex of
// its own), at most 99 material ranges, faces grouped by material.
TEST(Land, FitsTheLoadersLimits) {
  const XMesh& land = Land();
  EXPECT_LE(land.VertexCount(), 65535u);
  EXPECT_LE(3 * land.FaceCount(), 65535u);
  EXPECT_GT(land.FaceCount(), 10000u);
  EXPECT_LE(land.materials.size(), 99u);
  EXPECT_TRUE(std::is_sorted(land.faceMaterials.begin(), land.faceMaterials.end()));
  for (std::size_t m = 0; m < land.materials.size(); ++m)
    EXPECT_NE(std::find(land.faceMaterials.begin(), land.faceMaterials.end(), m), land.faceMaterials.end())
        << "material " << m << " is used by no face";
}

TEST(Land, MaterialsCarryTheIntendedSurfaceValues) {
  struct Case {
    const char* texture;
    Surface expected;
  };
  const Case cases[] = {
      {"Road.png", {0, 1.2f, 1.1f, true}},    {"Grass.png", {0, 1, 1, true}},
      {"Sand.png", {0.004f, 0.8f, 0.9f, true}}, {"Rock.png", {0, 1.1f, 1, true}},
      {"Ice.png", {0, 0.1f, 0.1f, true}},     {"Mud.png", {0.01f, 0.7f, 0.7f, true}},
      {"Bush.png", {-1, 1, 1, false}},
  };
  EXPECT_EQ(Land().materials.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    const int m = MaterialNamed(c.texture);
    ASSERT_GE(m, 0);
    const Surface s = SurfaceOf(Land().materials[m]);
    EXPECT_FLOAT_EQ(s.spinDamping, c.expected.spinDamping);
    EXPECT_FLOAT_EQ(s.friction, c.expected.friction);
    EXPECT_FLOAT_EQ(s.friction2, c.expected.friction2);
    EXPECT_EQ(s.collides, c.expected.collides);
  }
}

TEST(Land, StartPointIsFlatOpenGroundAboveTheWater) {
  const auto tris = Triangles();
  EXPECT_EQ(TopHeight(0, 0), 0.0f);
  const int road = MaterialNamed("Road.png");
  int near = 0;
  for (const Triangle& t : tris) {
    if (t.MaxRadius() <= assets::kStartFlatRadius) {
      ++near;
      for (const auto& q : t.p) ASSERT_EQ(q[1], 0.0f);
      float n[3];
      t.Normal(n);
      EXPECT_FLOAT_EQ(n[1], 1.0f);
      EXPECT_EQ(static_cast<int>(t.material), road);
    }
    // Nothing a model could be placed on or caught by near the start.
    if (t.MaxRadius() < 2 * assets::kStartFlatRadius) {
      EXPECT_GE(Land().materials[t.material].emissive[0], 0) << "pass-through face near the start";
    }
  }
  EXPECT_GT(near, 50);
  EXPECT_GT(0.0f, g_WaterLevel);
  // The smoothed normals the collision mesh derives stand straight up on the pad as well.
  int padVertices = 0;
  for (const LandVertex& v : Collision().vertices) {
    if (std::hypot(v.position.x, v.position.z) > assets::kStartFlatRadius - assets::kLandSpacing) continue;
    ++padVertices;
    EXPECT_EQ(v.normal.y, 1.0f);
  }
  EXPECT_GT(padVertices, 50);
}

TEST(Land, HasWaterIceSlopesAndPassThroughBushes) {
  const auto tris = Triangles();
  const int ice = MaterialNamed("Ice.png"), mud = MaterialNamed("Mud.png"), rock = MaterialNamed("Rock.png"),
            bush = MaterialNamed("Bush.png");
  int underWater = 0, iceFaces = 0, steep = 0, bushes = 0;
  float highest = -1e9f;
  for (const Triangle& t : tris) {
    float n[3];
    t.Normal(n);
    for (const auto& q : t.p) highest = std::max(highest, q[1]);
    if (static_cast<int>(t.material) == bush) {
      ++bushes;
      EXPECT_NEAR(t.CentreZ(), assets::kHedgeZ, 3);
      continue;
    }
    EXPECT_GT(n[1], 0) << "land faces face up";
    // The lake and sea beds are mud (the shore line itself may be sand).
    if (t.CentreY() < g_WaterLevel - 0.15f) {
      ++underWater;
      EXPECT_EQ(static_cast<int>(t.material), mud);
    }
    if (static_cast<int>(t.material) == ice) {
      ++iceFaces;
      EXPECT_GT(n[1], 0.999f);
      EXPECT_GT(t.CentreY(), g_WaterLevel);
    }
    if (n[1] < 0.8f) {
      ++steep;
      EXPECT_EQ(static_cast<int>(t.material), rock);
    }
  }
  EXPECT_GT(underWater, 500);
  EXPECT_GT(iceFaces, 100);
  EXPECT_GT(steep, 50);
  EXPECT_GT(bushes, 20);
  EXPECT_GT(highest, 15);
  // The lake is deep enough to swim in, and the ice is where the layout puts it.
  EXPECT_LT(TopHeight(assets::kLakeX, assets::kLakeZ), -3);
  EXPECT_NEAR(TopHeight(assets::kIceX, assets::kIceZ), assets::kIceHeight, 1e-4f);
}

}  // namespace
