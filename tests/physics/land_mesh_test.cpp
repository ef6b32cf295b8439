#include "physics/land_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "physics/geometry.h"
#include "tests/base/math_test_util.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Two faces making the square [x0, x1] x [z0, z1] at height y, facing up.
void AddQuad(std::vector<Vector3>& positions, std::vector<std::uint32_t>& indices, float x0, float z0,
             float x1, float z1, float y) {
  const auto base = static_cast<std::uint32_t>(positions.size());
  positions.insert(positions.end(), {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::unique_ptr<LandMesh> Quad(float y = 2.0f, float half = 1.0f) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  AddQuad(positions, indices, -half, -half, half, half, y);
  auto mesh = LandMesh::FromArrays(positions, indices);
  EXPECT_NE(mesh, nullptr);
  return mesh;
}

// A deterministic generator of test inputs (independent of the program's generator).
struct TestRandom {
  std::uint64_t state;
  std::uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() % 1000001) / 1000000.0f; }
};

// A heightfield of n x n cells of `cell` metres with shared vertices and random heights.
std::unique_ptr<LandMesh> Heightfield(int n, float cell, TestRandom& random, float roughness) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      positions.push_back({(x - n / 2) * cell, random.Uniform(-roughness, roughness), (z - n / 2) * cell});
    }
  }
  const auto at = [n](int x, int z) { return static_cast<std::uint32_t>(z * (n + 1) + x); };
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
      indices.insert(indices.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    }
  }
  auto mesh = LandMesh::FromArrays(positions, indices);
  EXPECT_NE(mesh, nullptr);
  return mesh;
}

// A heap of unrelated faces: small and huge ones, steep and exactly vertical walls, a few slivers and
// pass-through faces, so that the grid's oversized list and its widened boxes are exercised.
std::unique_ptr<LandMesh> Soup(int faces, TestRandom& random) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < faces; ++i) {
    const Vector3 c(random.Uniform(-60, 60), random.Uniform(-5, 5), random.Uniform(-60, 60));
    const float size = (i % 17 == 0) ? random.Uniform(30, 120) : random.Uniform(0.2f, 4);
    const auto base = static_cast<std::uint32_t>(positions.size());
    if (i % 11 == 0) {  // a vertical wall along x
      positions.insert(positions.end(), {c, c + Vector3(size, 0, 0), c + Vector3(0, size, 0)});
    } else if (i % 13 == 0) {  // collinear points
      positions.insert(positions.end(), {c, c + Vector3(size, size, 0), c + Vector3(2 * size, 2 * size, 0)});
    } else {
      for (int k = 0; k < 3; ++k) {
        positions.push_back(c + Vector3(random.Uniform(-size, size), random.Uniform(-size, size) * 0.3f,
                                        random.Uniform(-size, size)));
      }
    }
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  auto mesh = LandMesh::FromArrays(positions, indices);
  EXPECT_NE(mesh, nullptr);
  for (int i = 0; i < faces; i += 7) mesh->triangles[i].spinDamping = -1.0f;
  return mesh;
}

// The plain linear passes, run on a copy of the mesh's faces: what the gathers must reproduce exactly.
struct PlainSearch {
  std::vector<LandTriangle> faces;
  std::vector<std::int32_t> coarse, frame, step, nearby;

  explicit PlainSearch(const LandMesh& mesh) : faces(mesh.triangles) {}

  void ClearCoarse() {
    for (auto& f : faces) f.listed = 0;
    coarse.clear();
  }
  void ClearFrame() {
    for (auto t : coarse) faces[t].listed = 0;
    frame.clear();
  }
  void GatherCoarse(const Vector3& c, float r) {
    for (std::int32_t t = 0; t < static_cast<std::int32_t>(faces.size()); ++t) {
      LandTriangle& f = faces[t];
      if (f.listed != 0 || f.degenerate != 0) continue;
      if (f.spinDamping < 0) {
        f.listed = 0;
        continue;
      }
      if (f.BoxOverlaps(c, r)) {
        f.listed = 1;
        coarse.push_back(t);
      }
    }
  }
  void GatherFrame(const Vector3& c, float r) {
    for (auto t : coarse) {
      if (faces[t].listed == 0 && faces[t].BoxOverlaps(c, r)) {
        faces[t].listed = 1;
        frame.push_back(t);
      }
    }
  }
  void GatherStep(const Vector3& c, float r) {
    step.clear();
    for (auto t : frame) {
      if (faces[t].BoxOverlaps(c, r)) step.push_back(t);
    }
  }
  void GatherNear(const Vector3& c, float r) {
    nearby.clear();
    for (auto t : step) {
      if (faces[t].BoxOverlaps(c, r)) nearby.push_back(t);
    }
  }
  float TopHeight(float x, float z) const {
    float best = kNoLandHeight;
    for (const auto& f : faces) {
      if (f.degenerate != 0) continue;
      const Vector3 hit = LinePlaneIntersection({x, 0, z}, f.normal, f.centroid, {0, 1, 0});
      if (f.InsideSidePlanes(hit) && hit.y > best) best = hit.y;
    }
    return best;
  }
};

std::vector<std::int32_t> Head(const std::vector<std::int32_t>& list, std::int32_t count) {
  return {list.begin(), list.begin() + count};
}

// Runs the world step's sequence of gathers (coarse once, then several frames of frame, step and near
// gathers around moving bodies) on the mesh and on the plain search and compares every list.
void CompareGathers(LandMesh& mesh, TestRandom& random, float span) {
  PlainSearch plain(mesh);
  std::vector<Vector3> bodies;
  for (int i = 0; i < 6; ++i) {
    bodies.push_back({random.Uniform(-span, span), random.Uniform(-3, 3), random.Uniform(-span, span)});
  }
  const float coarseRadii[] = {2.0f, 15.0f, 210.0f};
  for (float coarseRadius : coarseRadii) {
    SCOPED_TRACE(coarseRadius);
    mesh.ClearCoarse();
    plain.ClearCoarse();
    for (const Vector3& b : bodies) {
      plain.GatherCoarse(b, coarseRadius);
      ASSERT_EQ(mesh.GatherCoarse(b, coarseRadius), static_cast<std::int32_t>(plain.coarse.size()));
    }
    ASSERT_EQ(Head(mesh.coarseList, mesh.coarseCount), plain.coarse);
    for (int frame = 0; frame < 4; ++frame) {
      mesh.ClearFrame();
      plain.ClearFrame();
      for (Vector3& b : bodies) {
        b += Vector3(random.Uniform(-2, 2), 0, random.Uniform(-2, 2));
        mesh.GatherFrame(b, 1.5f + 7.0f);
        plain.GatherFrame(b, 1.5f + 7.0f);
      }
      ASSERT_EQ(Head(mesh.frameList, mesh.frameCount), plain.frame);
      for (const Vector3& b : bodies) {
        const float stepRadius = random.Uniform(-0.5f, 4.0f);
        mesh.GatherStep(b, stepRadius);
        plain.GatherStep(b, stepRadius);
        ASSERT_EQ(Head(mesh.stepList, mesh.stepCount), plain.step);
        const Vector3 wheel = b + Vector3(random.Uniform(-1, 1), 0, random.Uniform(-1, 1));
        mesh.GatherNear(wheel, 0.5f);
        plain.GatherNear(wheel, 0.5f);
        ASSERT_EQ(Head(mesh.nearList, mesh.nearCount), plain.nearby);
      }
    }
  }
}

}  // namespace

TEST(LandMesh, QuadTopHeight) {
  auto mesh = Quad();
  const struct {
    const char* name;
    float x, z, expected;
  } cases[] = {
      {"centre", 0, 0, 2},
      {"inside", 0.7f, -0.4f, 2},
      {"on the shared diagonal", 0.5f, 0.5f, 2},
      {"corner", 1, 1, 2},
      {"just outside", 1.01f, 0, kNoLandHeight},
      {"far away", 50, -50, kNoLandHeight},
      {"NaN", kNaN, 0, kNoLandHeight},
      {"infinite", kInf, 0, kNoLandHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mesh->TopHeight(c.x, c.z), c.expected);
  }
}

TEST(LandMesh, SurfaceValuesAndPlanes) {
  auto mesh = Quad();
  for (const LandTriangle& t : mesh->triangles) {
    ExpectNear(t.normal, {0, 1, 0});
    EXPECT_FLOAT_EQ(t.planeOffset, 2.0f);
    EXPECT_EQ(t.surfaceFriction, 1.0f);
    EXPECT_EQ(t.surfaceFriction2, 1.0f);
    EXPECT_EQ(t.spinDamping, 0.0f);
    EXPECT_EQ(t.degenerate, 0);
    // The centroid is inside every side and edge plane; a point beyond each edge is outside.
    EXPECT_TRUE(t.InsideSidePlanes(t.centroid));
    EXPECT_TRUE(t.InsideEdgePlanes(t.centroid));
  }
  // On a flat quad the smoothed normals are the face normal, so edge and side planes coincide.
  for (const LandVertex& v : mesh->vertices) ExpectNear(v.normal, {0, 1, 0});
}

TEST(LandMesh, SharedPositionsGetOneSmoothedNormal) {
  // A roof: two faces meeting at a ridge along z, each with its own copies of the ridge vertices.
  const std::vector<Vector3> positions = {{-1, 0, -1}, {0, 1, -1}, {0, 1, 1}, {-1, 0, 1},
                                          {0, 1, -1},  {1, 0, -1}, {1, 0, 1}, {0, 1, 1}};
  const std::vector<std::uint32_t> indices = {0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5};
  auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);
  ExpectNear(mesh->vertices[1].normal, {0, 1, 0});
  EXPECT_EQ(mesh->vertices[1].normal, mesh->vertices[4].normal);
  EXPECT_EQ(mesh->vertices[2].normal, mesh->vertices[7].normal);
  // Away from the ridge each vertex keeps its face's normal.
  ExpectNear(mesh->vertices[0].normal, Vector3(-1, 1, 0).Normalize());
  // faceNormal is the normal of the last face that used the vertex.
  ExpectNear(mesh->vertices[4].faceNormal, Vector3(1, 1, 0).Normalize());
}

TEST(LandMesh, SmoothingMatchesThePairwisePass) {
  // Vertices duplicated per face, as a mesh with split normals stores them: many groups of equal
  // positions, including -0 against +0.
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  const float heights[3][3] = {{0, 0.5f, -0.2f}, {0.3f, 1, 0.1f}, {-0.4f, 0.2f, 0}};
  const auto corner = [&](int x, int z) {
    return Vector3(x == 1 ? -0.0f : static_cast<float>(x - 1), heights[x][z], static_cast<float>(z - 1));
  };
  for (int z = 0; z < 2; ++z) {
    for (int x = 0; x < 2; ++x) {
      for (const auto& tri : {std::array<int, 6>{0, 0, 0, 1, 1, 1}, std::array<int, 6>{0, 0, 1, 1, 1, 0}}) {
        for (int k = 0; k < 3; ++k) {
          indices.push_back(static_cast<std::uint32_t>(positions.size()));
          positions.push_back(corner(x + tri[2 * k], z + tri[2 * k + 1]));
        }
      }
    }
  }
  auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);

  // The pairwise pass as the land has always done it, from the first pass's normals.
  std::vector<LandVertex> plain(positions.size());
  for (const LandTriangle& t : mesh->triangles) {
    for (auto i : t.indices) {
      plain[i].position = positions[i];
      plain[i].normal = plain[i].faceNormal = t.normal;
    }
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    for (std::size_t j = i + 1; j < plain.size(); ++j) {
      if (plain[i].position == plain[j].position) {
        plain[i].normal += plain[j].faceNormal;
        plain[j].normal += plain[i].faceNormal;
      }
    }
    plain[i].normal = plain[i].normal.NormalizeSafe();
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mesh->vertices[i].normal, plain[i].normal);  // bit for bit
  }
}

TEST(LandMesh, PassThroughFace) {
  auto mesh = Quad();
  for (LandTriangle& t : mesh->triangles) t.spinDamping = -0.5f;
  mesh->ClearCoarse();
  EXPECT_EQ(mesh->GatherCoarse({0, 2, 0}, 100), 0);
  Vector3 normal, point;
  EXPECT_EQ(mesh->triangles[0].TestMovingPoint({0, 1.9f, 0}, {0, -0.5f, 0}, normal), kNoLandContact);
  EXPECT_EQ(mesh->triangles[0].TestSphere({0, 2.1f, 0}, 0.5f, point), kNoLandContact);
  // The height query still sees it.
  EXPECT_EQ(mesh->TopHeight(0, 0), 2.0f);
}

TEST(LandMesh, DegenerateFacesTakePartInNothing) {
  const std::vector<Vector3> positions = {
      {0, 0, 0}, {1, 1, 0}, {2, 2, 0},        // collinear
      {5, 1, 5}, {5, 1, 5}, {5, 1, 5},        // one point
      {0, 3, 0}, {100, 3, 0}, {200, 3, 1e-4f},  // a sliver thinner than 1e-5 of its length
      {kNaN, 0, 0}, {1, 0, 0}, {0, 0, 1},     // not finite
  };
  const std::vector<std::uint32_t> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);
  for (const LandTriangle& t : mesh->triangles) EXPECT_EQ(t.degenerate, 1);
  const float points[][2] = {{0, 0}, {1, 0}, {5, 5}, {-30, 70}, {100, 0}, {0.2f, 0.2f}};
  for (const auto& p : points) EXPECT_EQ(mesh->TopHeight(p[0], p[1]), kNoLandHeight);
  mesh->ClearCoarse();
  EXPECT_EQ(mesh->GatherCoarse({0, 0, 0}, 1000), 0);
  Vector3 out;
  for (const LandTriangle& t : mesh->triangles) {
    EXPECT_EQ(t.TestMovingPoint({1, -0.1f, 0}, {0, -1, 0}, out), kNoLandContact);
    EXPECT_EQ(t.TestSphere({1, 0, 0}, 5, out), kNoLandContact);
  }
}

TEST(LandMesh, RefusesBadArrays) {
  const std::vector<Vector3> positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  EXPECT_EQ(LandMesh::FromArrays(positions, std::vector<std::uint32_t>{0, 1, 3}), nullptr);
  EXPECT_EQ(LandMesh::FromArrays(positions, std::vector<std::uint32_t>{0, 1, 0xFFFFFFFFu}), nullptr);
  EXPECT_EQ(LandMesh::FromArrays(positions, std::vector<std::uint32_t>{0, 1}), nullptr);
  EXPECT_NE(LandMesh::FromArrays(positions, std::vector<std::uint32_t>{0, 1, 2}), nullptr);

  // Filled by hand as a loader does: a bad index is refused and nothing is built.
  LandMesh mesh(3, 1);
  for (int i = 0; i < 3; ++i) mesh.vertices[i].position = positions[i];
  mesh.triangles[0].indices[0] = 0;
  mesh.triangles[0].indices[1] = 70000;  // beyond what the mesh holds
  mesh.triangles[0].indices[2] = 2;
  EXPECT_FALSE(mesh.BuildTriangles());
  EXPECT_EQ(mesh.triangles[0].normal, Vector3());
  mesh.triangles[0].indices[1] = 1;
  EXPECT_TRUE(mesh.BuildTriangles());
  EXPECT_EQ(mesh.TopHeight(0.2f, 0.2f), 0.0f);
}

TEST(LandMesh, EmptyAndFreedMeshesAnswerWithSentinels) {
  LandMesh empty(0, 0);
  ASSERT_TRUE(empty.BuildTriangles());
  auto freed = Quad();
  freed->Free();
  for (LandMesh* mesh : {&empty, freed.get()}) {
    EXPECT_EQ(mesh->TopHeight(0, 0), kNoLandHeight);
    EXPECT_EQ(mesh->HeightBelow(0, 10, 0), kNoLandHeight);
    mesh->ClearCoarse();
    EXPECT_EQ(mesh->GatherCoarse({0, 0, 0}, 1e6f), 0);
    mesh->ClearFrame();
    EXPECT_EQ(mesh->GatherFrame({0, 0, 0}, 1e6f), 0);
    EXPECT_EQ(mesh->GatherStep({0, 0, 0}, 1e6f), 0);
    EXPECT_EQ(mesh->GatherNear({0, 0, 0}, 1e6f), 0);
    Vector3 normal;
    float f2 = 0, f = 0;
    EXPECT_EQ(mesh->NearestContact({0, -1, 0}, {0, -1, 0}, normal, f2, f), kNoLandContact);
  }
}

TEST(LandTriangle, TestMovingPoint) {
  auto mesh = Quad(0.0f, 10.0f);
  const LandTriangle& face = mesh->triangles[0];  // (-10,-10) (-10,10) (10,10): the half with x < z
  const struct {
    const char* name;
    Vector3 point, motion;
    float expected;
  } cases[] = {
      {"came down through the face", {-2, -0.05f, 2}, {0, -0.5f, 0}, -0.05f},
      {"slanted motion", {-2, -0.1f, 2}, {0.3f, -0.2f, 0.1f}, -0.1f},
      {"exactly on the plane", {-2, 0, 2}, {0, -0.5f, 0}, kNoLandContact},
      {"above the plane", {-2, 0.2f, 2}, {0, -0.5f, 0}, kNoLandContact},
      {"already below at the start", {-2, -0.8f, 2}, {0, -0.5f, 0}, kNoLandContact},
      {"resting, 0.29 below", {-2, -0.29f, 2}, {0, 0, 0}, -0.29f},
      {"resting, 0.31 below", {-2, -0.31f, 2}, {0, 0.0005f, 0}, kNoLandContact},
      {"crossed beyond the edge", {2, -0.05f, -2}, {0, -0.5f, 0}, kNoLandContact},
      {"NaN motion", {-2, -0.05f, 2}, {kNaN, kNaN, kNaN}, kNoLandContact},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 normal(9, 9, 9);
    const float depth = face.TestMovingPoint(c.point, c.motion, normal);
    EXPECT_NEAR(depth, c.expected, 1e-6f);
    if (c.expected < 0) {
      EXPECT_EQ(normal, face.normal);
    } else {
      EXPECT_EQ(normal, Vector3(9, 9, 9));
    }
  }
}

TEST(LandTriangle, TestSphere) {
  // One face in the plane y = 0: (0,0,0) (0,0,4) (4,0,0), normal up.
  auto mesh = LandMesh::FromArrays(std::vector<Vector3>{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}},
                                   std::vector<std::uint32_t>{0, 1, 2});
  ASSERT_NE(mesh, nullptr);
  const LandTriangle& face = mesh->triangles[0];
  ExpectNear(face.normal, {0, 1, 0});
  const struct {
    const char* name;
    Vector3 centre;
    float radius;
    float expected;
    Vector3 point;
  } cases[] = {
      {"resting on the face", {1, 0.4f, 1}, 0.5f, -0.1f, {1, 0, 1}},
      {"below the face, within the radius", {1, -0.3f, 1}, 0.5f, -0.2f, {1, 0, 1}},
      {"exactly the radius above", {1, 0.5f, 1}, 0.5f, kNoLandContact, {}},
      {"deeper than the radius: no face contact, no edge near", {1, -0.6f, 1}, 0.5f, kNoLandContact, {}},
      {"deep under the edge x = 0: edge contact only", {0, -0.3f, 1}, 0.5f, -0.2f, {0, 0, 1}},
      {"beside the edge x = 0", {-0.3f, 0, 2}, 0.5f, -0.2f, {0, 0, 2}},
      // Beyond the corner at the origin the nearest edge point is the corner itself, not the foot on
      // the edge's extension (which would lie at z = -0.3 and give a wrong normal).
      {"beyond the corner", {-0.2f, 0, -0.3f}, 0.5f, std::sqrt(0.13f) - 0.5f, {0, 0, 0}},
      {"far away", {10, 0, 10}, 0.5f, kNoLandContact, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 point;
    const float depth = face.TestSphere(c.centre, c.radius, point);
    EXPECT_NEAR(depth, c.expected, 1e-5f);
    if (c.expected < 0) ExpectNear(point, c.point);
  }
}

TEST(LandMesh, NearestContactTakesTheDeepestAndTheFirstOfEqualDepths) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  AddQuad(positions, indices, -1, -1, 1, 1, 0);
  AddQuad(positions, indices, -1, -1, 1, 1, 0);     // coincident with the first
  AddQuad(positions, indices, -1, -1, 1, 1, 0.1f);  // higher: the point is deeper below it
  auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);
  for (int t = 0; t < 6; ++t) mesh->triangles[t].surfaceFriction = static_cast<float>(t);
  mesh->ClearCoarse();
  mesh->GatherCoarse({0, 0, 0}, 5);
  mesh->ClearFrame();
  mesh->GatherFrame({0, 0, 0}, 5);
  Vector3 normal;
  float f2 = -1, f = -1;
  // Only the lower faces: the point has not come through the higher ones' plane.
  mesh->triangles[4].spinDamping = mesh->triangles[5].spinDamping = -1;
  mesh->GatherStep({0, 0, 0}, 5);
  EXPECT_FLOAT_EQ(mesh->NearestContact({0.5f, -0.05f, -0.5f}, {0, -0.2f, 0}, normal, f2, f), -0.05f);
  EXPECT_EQ(f, 1.0f);  // face 1 (x > z half of the first quad) comes before its twin, face 3
  EXPECT_EQ(f2, 1.0f);
  ExpectNear(normal, {0, 1, 0});
  mesh->triangles[4].spinDamping = mesh->triangles[5].spinDamping = 0;
  EXPECT_FLOAT_EQ(mesh->NearestContact({0.5f, -0.05f, -0.5f}, {0, -0.2f, 0}, normal, f2, f), -0.15f);
  EXPECT_EQ(f, 5.0f);
}

TEST(LandMesh, HeightBelowUsesTheFrameListUnderThePoint) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  AddQuad(positions, indices, -1, -1, 1, 1, 0);
  AddQuad(positions, indices, -1, -1, 1, 1, 3);
  AddQuad(positions, indices, 50, 50, 52, 52, 1);
  auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);
  mesh->ClearCoarse();
  mesh->GatherCoarse({0, 0, 0}, 10);
  mesh->ClearFrame();
  mesh->GatherFrame({0, 0, 0}, 10);
  EXPECT_EQ(mesh->HeightBelow(0, 5, 0), 3.0f);
  EXPECT_EQ(mesh->HeightBelow(0, 2, 0), 0.0f);
  EXPECT_EQ(mesh->HeightBelow(0, -1, 0), kNoLandHeight);
  EXPECT_EQ(mesh->HeightBelow(51, 5, 51), kNoLandHeight);  // not in the frame list
  EXPECT_EQ(mesh->TopHeight(51, 51), 1.0f);
}

TEST(LandMesh, GathersMatchThePlainSearchOnAHeightfield) {
  TestRandom random{12345};
  auto mesh = Heightfield(96, 1.0f, random, 0.8f);
  CompareGathers(*mesh, random, 60);
}

TEST(LandMesh, GathersMatchThePlainSearchOnMixedFaces) {
  TestRandom random{99};
  auto mesh = Soup(3000, random);
  for (int round = 0; round < 3; ++round) CompareGathers(*mesh, random, 70);
}

TEST(LandMesh, GathersWithOddSpheresMatchThePlainSearch) {
  TestRandom random{5};
  auto mesh = Soup(500, random);
  PlainSearch plain(*mesh);
  const struct {
    Vector3 centre;
    float radius;
  } spheres[] = {{{0, 0, 0}, -3}, {{kNaN, 0, 0}, 10}, {{0, 0, 0}, kNaN}, {{kInf, 0, 0}, 10},
                 {{kInf, 0, kInf}, kInf}, {{0, 0, 0}, kInf}, {{1e30f, 0, -1e30f}, 1e31f}, {{3, 1, -4}, 0}};
  for (const auto& s : spheres) {
    SCOPED_TRACE(testing::Message() << s.centre.x << " " << s.centre.z << " r " << s.radius);
    mesh->ClearCoarse();
    plain.ClearCoarse();
    mesh->GatherCoarse(s.centre, s.radius);
    plain.GatherCoarse(s.centre, s.radius);
    EXPECT_EQ(Head(mesh->coarseList, mesh->coarseCount), plain.coarse);
  }
}

TEST(LandMesh, TopHeightMatchesThePlainSearch) {
  TestRandom random{2024};
  auto field = Heightfield(40, 1.5f, random, 2.0f);
  auto soup = Soup(2000, random);
  for (LandMesh* mesh : {field.get(), soup.get()}) {
    PlainSearch plain(*mesh);
    for (int i = 0; i < 4000; ++i) {
      float x = random.Uniform(-70, 70);
      float z = random.Uniform(-70, 70);
      if (i % 4 == 0) {  // exactly on a vertex or on a wall's line, where rounding decides
        const LandTriangle& t = mesh->triangles[random.Next() % mesh->triangleCount];
        x = t.p0.x;
        z = (i % 8 == 0) ? t.p0.z : t.p1.z * 0.5f + t.p0.z * 0.5f;
      }
      ASSERT_EQ(mesh->TopHeight(x, z), plain.TopHeight(x, z)) << x << " " << z;
    }
  }
}

TEST(LandMesh, TopHeightFindsAVerticalWallWhereThePlainSearchDoes) {
  // A wall in the plane x = 5, 100 to 105 m up. The line-plane test meets an exactly vertical face
  // through its guarded denominator, so the plain search finds the wall about 1 cm off its plane.
  auto mesh = LandMesh::FromArrays(std::vector<Vector3>{{5, 100, 0}, {5, 105, 0}, {5, 100, 5}},
                                   std::vector<std::uint32_t>{0, 1, 2});
  ASSERT_NE(mesh, nullptr);
  PlainSearch plain(*mesh);
  int hits = 0;
  for (int i = -300; i <= 300; ++i) {
    const float x = 5.0f + i * 0.0001f;
    const float expected = plain.TopHeight(x, 1.0f);
    hits += expected != kNoLandHeight;
    ASSERT_EQ(mesh->TopHeight(x, 1.0f), expected) << x;
  }
  EXPECT_GT(hits, 0);
}

namespace {

// Lands for comparing the contact search with the plain pass: rough, flat and mixed, every face in the
// coarse and frame lists and told apart by its friction factor. Points are placed down to depthRange
// below the surface.
struct ContactLand {
  const char* name;
  std::unique_ptr<LandMesh> mesh;
  float depthRange;
};

std::vector<ContactLand> ContactLands(TestRandom& random) {
  std::vector<ContactLand> lands;
  lands.push_back({"rough heightfield", Heightfield(64, 1.0f, random, 0.8f), 1.0f});
  lands.push_back({"flat heightfield", Heightfield(64, 1.0f, random, 0.0f), 0.3f});
  lands.push_back({"mixed faces", Soup(2000, random), 6.0f});
  for (ContactLand& land : lands) {
    LandMesh& mesh = *land.mesh;
    for (std::int32_t t = 0; t < mesh.triangleCount; ++t) mesh.triangles[t].surfaceFriction = static_cast<float>(t);
    mesh.ClearCoarse();
    mesh.GatherCoarse({0, 0, 0}, 1000);
    mesh.ClearFrame();
    mesh.GatherFrame({0, 0, 0}, 1000);
  }
  return lands;
}

}  // namespace

// Points on and below the land with motions of every length (resting ones too), on and off the
// grid's lines, must get the same depth, face and factors from the grid search as from the plain
// pass over the whole step list.
TEST(LandMesh, NearestContactMatchesThePlainPass) {
  TestRandom random{777};
  for (const ContactLand& land : ContactLands(random)) {
    SCOPED_TRACE(land.name);
    LandMesh& mesh = *land.mesh;
    int contacts = 0;
    for (int round = 0; round < 20; ++round) {
      const Vector3 centre(random.Uniform(-20, 20), 0, random.Uniform(-20, 20));
      mesh.GatherStep(centre, random.Uniform(3, 15));
      for (int i = 0; i < 400; ++i) {
        // Every fourth point on the cell lines, where faces meet and depths tie.
        const bool onLines = i % 4 == 0;
        const float x = onLines ? std::round(centre.x + random.Uniform(-8, 8)) : centre.x + random.Uniform(-8, 8);
        const float z = onLines ? std::round(centre.z + random.Uniform(-8, 8)) : centre.z + random.Uniform(-8, 8);
        const Vector3 point(x, random.Uniform(-land.depthRange, 0.2f), z);
        const float scale = (i % 3 == 0) ? 0.0005f : (i % 3 == 1 ? 0.1f : 3.0f);
        const Vector3 motion(random.Uniform(-scale, scale), random.Uniform(-scale, scale),
                             random.Uniform(-scale, scale));
        Vector3 n1(7, 7, 7), n2(7, 7, 7);
        float a1 = -1, b1 = -1, a2 = -1, b2 = -1;
        const float d1 = mesh.NearestContact(point, motion, n1, a1, b1);
        const float d2 = mesh.NearestContactPlain(point, motion, n2, a2, b2);
        ASSERT_EQ(d1, d2) << point.x << " " << point.y << " " << point.z;
        ASSERT_EQ(n1, n2);
        ASSERT_EQ(a1, a2);
        ASSERT_EQ(b1, b2);
        contacts += d1 < 0 ? 1 : 0;
      }
    }
    EXPECT_GT(contacts, 300);  // the comparison met many contacts
  }
}

// The batched search of a body's points gives each point what the plain pass gives it.
TEST(LandMesh, NearestContactsMatchThePlainPassPointByPoint) {
  TestRandom random{4242};
  for (const ContactLand& land : ContactLands(random)) {
    SCOPED_TRACE(land.name);
    LandMesh& mesh = *land.mesh;
    int contacts = 0;
    for (int round = 0; round < 20; ++round) {
      const Vector3 centre(random.Uniform(-20, 20), 0, random.Uniform(-20, 20));
      mesh.GatherStep(centre, random.Uniform(3, 15));
      for (int body = 0; body < 40; ++body) {
        // A body's points: up to 13 within a metre or so of its centre, one motion for all, some on
        // the cell lines; now and then one that is not finite.
        const Vector3 at(std::round(centre.x + random.Uniform(-8, 8)), 0, std::round(centre.z + random.Uniform(-8, 8)));
        const float spread = body % 2 == 0 ? 0.5f : 1.5f;
        const int count = 1 + body % 13;
        std::vector<Vector3> points;
        for (int k = 0; k < count; ++k) {
          const bool onLines = k % 3 == 0;
          const float x = at.x + (onLines ? std::round(random.Uniform(-spread, spread)) : random.Uniform(-spread, spread));
          const float z = at.z + (onLines ? std::round(random.Uniform(-spread, spread)) : random.Uniform(-spread, spread));
          points.emplace_back(x, random.Uniform(-land.depthRange, 0.2f), z);
        }
        if (body % 17 == 5) points.back().x = std::numeric_limits<float>::quiet_NaN();
        const float scale = (body % 3 == 0) ? 0.0005f : (body % 3 == 1 ? 0.1f : 3.0f);
        const Vector3 motion(random.Uniform(-scale, scale), random.Uniform(-scale, scale),
                             random.Uniform(-scale, scale));
        std::vector<LandContact> found(points.size());
        mesh.NearestContacts(points, motion, found);
        for (std::size_t k = 0; k < points.size(); ++k) {
          Vector3 n(0, 0, 0);
          float a = 0, b = 0;
          const float d = mesh.NearestContactPlain(points[k], motion, n, a, b);
          ASSERT_EQ(found[k].depth, d) << points[k].x << " " << points[k].y << " " << points[k].z;
          ASSERT_EQ(found[k].normal, n);
          ASSERT_EQ(found[k].surfaceFriction2, a);
          ASSERT_EQ(found[k].surfaceFriction, b);
          contacts += d < 0 ? 1 : 0;
        }
      }
    }
    EXPECT_GT(contacts, 300);  // the comparison met many contacts
  }
}
