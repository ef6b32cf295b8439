// The most crowded square of a land: what ordinary lands count, what piled-up faces count, and the sweep
// against a plain count over every square that could hold the most.
#include "physics/land_crowding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/land_mesh.h"

namespace {

// A flat grid of n x n square cells of `cell` metres from (x0, z0), two faces a cell.
void AddGrid(std::vector<Vector3>& positions, std::vector<std::uint32_t>& indices, int n, float cell,
             float x0 = 0.0f, float z0 = 0.0f, float y = 0.0f) {
  const auto base = static_cast<std::uint32_t>(positions.size());
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) positions.push_back({x0 + x * cell, y, z0 + z * cell});
  const auto row = static_cast<std::uint32_t>(n + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(n); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(n); ++x) {
      const std::uint32_t a = base + z * row + x, b = a + 1, c = a + row, d = c + 1;
      indices.insert(indices.end(), {a, c, d, a, d, b});
    }
}

// `copies` faces on one triangle of `size` metres at (x, z), each a little higher than the last.
void AddStack(std::vector<Vector3>& positions, std::vector<std::uint32_t>& indices, int copies, float size,
              float x = 0.0f, float z = 0.0f) {
  for (int k = 0; k < copies; ++k) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    const float y = 0.001f * static_cast<float>(k);
    positions.insert(positions.end(), {{x, y, z}, {x, y, z + size}, {x + size, y, z}});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
}

// A row of a table of lands: the land's faces and the count expected of it.
struct Case {
  const char* name;
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  std::int32_t expected;
};

template <typename Build>
void AddCase(std::vector<Case>& cases, const char* name, Build build, std::int32_t expected) {
  Case c{name, {}, {}, expected};
  build(c.positions, c.indices);
  cases.push_back(std::move(c));
}

std::int32_t Crowding(const std::vector<Vector3>& positions, const std::vector<std::uint32_t>& indices) {
  const auto mesh = LandMesh::FromArrays(positions, indices);
  EXPECT_NE(mesh, nullptr);
  return mesh == nullptr ? 0 : MostCrowdedSquare(mesh->triangles).faces;
}

TEST(LandCrowdingTest, OrdinaryLandsStayBelowTheLimitAndPiledFacesDoNot) {
  std::vector<Case> cases;
  const auto add = [&cases](const char* name, auto build, std::int32_t expected) {
    AddCase(cases, name, build, expected);
  };
  // A square of side 1 meets at most 3 x 3 cells of 1 m (closed boxes touch), 2 faces each.
  add("1 m cells", [](auto& p, auto& i) { AddGrid(p, i, 20, 1.0f); }, 18);
  // 12.5 cm cells: 10 x 10 cells touched by a square of 1 m placed on cell lines.
  add("12.5 cm cells", [](auto& p, auto& i) { AddGrid(p, i, 32, 0.125f); }, 200);
  add("nothing", [](auto&, auto&) {}, 0);
  // Two storeys one above the other count together.
  add("two storeys", [](auto& p, auto& i) { AddGrid(p, i, 10, 1.0f); AddGrid(p, i, 10, 1.0f, 0, 0, 3); }, 36);
  add("a pile of 5000 copies on a ground of 2 faces",
      [](auto& p, auto& i) { AddGrid(p, i, 1, 100.0f, -50, -50); AddStack(p, i, 5000, 1.0f); }, 5002);
  add("a pile of tiny faces", [](auto& p, auto& i) { AddStack(p, i, 2000, 0.001f, 7, -3); }, 2000);
  add("two piles 0.9 m apart meet one square", [](auto& p, auto& i) {
    AddStack(p, i, 600, 0.1f);
    AddStack(p, i, 700, 0.1f, 1.0f, 0.0f);
  }, 1300);
  add("two piles 3 m apart do not", [](auto& p, auto& i) {
    AddStack(p, i, 600, 0.1f);
    AddStack(p, i, 700, 0.1f, 3.0f, 0.0f);
  }, 700);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Crowding(c.positions, c.indices), c.expected);
  }
  // A wall of 1 m faces 40 m high, seen from the square beside it.
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 10; ++column) {
      const auto base = static_cast<std::uint32_t>(positions.size());
      const float x = static_cast<float>(column), y = static_cast<float>(row);
      positions.insert(positions.end(), {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
      indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  }
  EXPECT_LE(Crowding(positions, indices), kMaxFacesPerSquareMetre);
}

// Quads of `cell` metres in a vertical wall along (cos a, 0, sin a) from `origin`, `rows` high and
// `columns` long.
void AddWall(std::vector<Vector3>& positions, std::vector<std::uint32_t>& indices, int rows, int columns,
             float angle, float cell = 1.0f, Vector3 origin = {}) {
  const Vector3 along = Vector3(std::cos(angle), 0.0f, std::sin(angle)) * cell;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto base = static_cast<std::uint32_t>(positions.size());
      const Vector3 a = origin + along * static_cast<float>(column) + Vector3(0, cell * static_cast<float>(row), 0);
      const Vector3 up(0, cell, 0);
      positions.insert(positions.end(), {a, a + along, a + along + up, a + up});
      indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  }
}

std::int32_t Layers(const std::vector<Vector3>& positions, const std::vector<std::uint32_t>& indices) {
  const auto mesh = LandMesh::FromArrays(positions, indices);
  EXPECT_NE(mesh, nullptr);
  return mesh == nullptr ? 0 : MostLayers(mesh->triangles).faces;
}

TEST(LandCrowdingTest, LayersCountFacesOverOneAnotherSeenFromAbove) {
  std::vector<Case> cases;
  const auto add = [&cases](const char* name, auto build, std::int32_t expected) {
    AddCase(cases, name, build, expected);
  };
  // Neighbouring cells only touch; the two faces of a cell share its box.
  add("1 m cells", [](auto& p, auto& i) { AddGrid(p, i, 20, 1.0f); }, 2);
  add("12.5 cm cells", [](auto& p, auto& i) { AddGrid(p, i, 32, 0.125f); }, 2);
  add("nothing", [](auto&, auto&) {}, 0);
  add("two storeys", [](auto& p, auto& i) { AddGrid(p, i, 10, 1.0f); AddGrid(p, i, 10, 1.0f, 0, 0, 3); }, 4);
  add("a pile of 40 copies on a ground of 2 faces",
      [](auto& p, auto& i) { AddGrid(p, i, 1, 100.0f, -50, -50); AddStack(p, i, 40, 10.0f); }, 42);
  add("two piles side by side",
      [](auto& p, auto& i) { AddStack(p, i, 30, 1.0f); AddStack(p, i, 20, 1.0f, 1.0f, 0.0f); }, 30);
  add("a pile of faces tilted a little", [](auto& p, auto& i) {
    for (int k = 0; k < 100; ++k) {
      const auto base = static_cast<std::uint32_t>(p.size());
      p.insert(p.end(), {{0, 0, 0}, {10, 0, 0}, {0, 0.001f * static_cast<float>(k + 1), 10}});
      i.insert(i.end(), {base, base + 1, base + 2});
    }
  }, 100);
  add("a wall 40 m high", [](auto& p, auto& i) { AddWall(p, i, 40, 10, 0.0f); }, 0);
  add("a wall 40 m high turned by 30 degrees", [](auto& p, auto& i) { AddWall(p, i, 40, 10, 0.5236f); }, 0);
  add("a wall turned by 45 degrees", [](auto& p, auto& i) { AddWall(p, i, 40, 10, 0.7854f); }, 0);
  // Upright faces are not counted, even piled.
  add("a pile of 40 walls", [](auto& p, auto& i) {
    for (int k = 0; k < 40; ++k) AddWall(p, i, 10, 10, 0.001f * static_cast<float>(k));
  }, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Layers(c.positions, c.indices), c.expected);
  }
}

std::int32_t SideLayers(const std::vector<Vector3>& positions, const std::vector<std::uint32_t>& indices) {
  const auto mesh = LandMesh::FromArrays(positions, indices);
  EXPECT_NE(mesh, nullptr);
  return mesh == nullptr ? 0 : MostSideLayers(mesh->triangles).faces;
}

TEST(LandCrowdingTest, SideLayersCountLargeUprightFacesOneBehindAnother) {
  std::vector<Case> cases;
  const auto add = [&cases](const char* name, auto build, std::int32_t expected) {
    AddCase(cases, name, build, expected);
  };
  constexpr float quarter = 1.5707964f;
  add("nothing", [](auto&, auto&) {}, 0);
  // Faces facing up are counted from above only.
  add("ground of 10 m cells", [](auto& p, auto& i) { AddGrid(p, i, 10, 10.0f); }, 0);
  add("a pile of 40 copies of a 10 m face lying down", [](auto& p, auto& i) { AddStack(p, i, 40, 10.0f); }, 0);
  // A face counts its area seen from the side as a share of 8 m2, a larger one as one layer: each
  // 1 m quad is two faces of 1/16 of a layer, so 40 walls of them one behind another are 5 layers.
  add("a pile of 40 walls of 1 m faces", [](auto& p, auto& i) {
    for (int k = 0; k < 40; ++k) AddWall(p, i, 10, 10, 0.0f, 1.0f, {0, 0, 0.004f * static_cast<float>(k)});
  }, 5);
  // Faces just under 8 m2 (7.9 m2 each, 60 rows a metre) count nearly whole.
  add("40 walls of faces of 7.9 m2", [](auto& p, auto& i) {
    for (int k = 0; k < 40; ++k) AddWall(p, i, 1, 1, 0.0f, std::sqrt(15.8f), {0, 0, static_cast<float>(k) / 60.0f});
  }, 80);
  // Seen end on, a hedge of two-sided crossed bush quads (four faces of 4.48 m2 each, 3.7 m2 of it
  // seen along x) weighs 0.46 of a layer a face.
  add("a hedge of 60 crossed bushes of 3.2 m by 2.8 m", [](auto& p, auto& i) {
    for (int k = 0; k < 60; ++k) {
      const float x = 2.0f * static_cast<float>(k);
      for (const float a : {0.6f, 0.6f + quarter}) {
        const Vector3 half(1.6f * std::cos(a), 0.0f, 1.6f * std::sin(a));
        const Vector3 c(x, 0.0f, 0.0f), up(0.0f, 2.8f, 0.0f);
        const auto base = static_cast<std::uint32_t>(p.size());
        p.insert(p.end(), {c - half, c + half, c + half + up, c - half + up});
        i.insert(i.end(), {base, base + 2, base + 1, base, base + 3, base + 2, base, base + 1, base + 2, base,
                           base + 2, base + 3});
      }
    }
  }, 112);
  // A wall of 10 m quads side by side: the two faces of a quad share its box.
  add("a long wall of 10 m quads", [](auto& p, auto& i) { AddWall(p, i, 3, 20, 0.0f, 10.0f); }, 2);
  add("40 walls of 10 m facing z, 4 mm apart", [](auto& p, auto& i) {
    for (int k = 0; k < 40; ++k) AddWall(p, i, 1, 1, 0.0f, 10.0f, {0, 0, 0.004f * static_cast<float>(k)});
  }, 80);
  add("40 walls of 10 m facing x, 4 mm apart", [](auto& p, auto& i) {
    for (int k = 0; k < 40; ++k) AddWall(p, i, 1, 1, quarter, 10.0f, {0.004f * static_cast<float>(k), 0, 0});
  }, 80);
  add("40 walls of 10 m turned by 30 degrees", [](auto& p, auto& i) {
    for (int k = 0; k < 40; ++k) AddWall(p, i, 1, 1, 0.5236f, 10.0f, {0, 0, 0.004f * static_cast<float>(k)});
  }, 80);
  // Seen along x, walls 20 m apart are still one behind another.
  add("a row of 10 walls of 10 m, 20 m apart", [](auto& p, auto& i) {
    for (int k = 0; k < 10; ++k) AddWall(p, i, 1, 1, quarter, 10.0f, {20.0f * static_cast<float>(k), 0, 0});
  }, 20);
  add("walls facing x and z do not count together", [](auto& p, auto& i) {
    for (int k = 0; k < 10; ++k) AddWall(p, i, 1, 1, quarter, 10.0f, {0.004f * static_cast<float>(k), 0, 0});
    for (int k = 0; k < 15; ++k) AddWall(p, i, 1, 1, 0.0f, 10.0f, {0, 0, 0.004f * static_cast<float>(k)});
  }, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SideLayers(c.positions, c.indices), c.expected);
  }
}

TEST(LandCrowdingTest, TheLayersFoundAreWhereThePileIs) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  AddGrid(positions, indices, 50, 2.0f, -50.0f, -50.0f);
  AddStack(positions, indices, 50, 3.0f, 12.0f, -30.0f);
  const auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);
  const LandLayers most = MostLayers(mesh->triangles);
  EXPECT_EQ(most.faces, 50 + 2);
  EXPECT_NEAR(most.x, 13.0f, 0.01f);
  EXPECT_NEAR(most.z, -29.0f, 0.01f);
  EXPECT_NEAR(most.y, 0.049f, 0.001f);
}

TEST(LandCrowdingTest, TheSquareFoundHoldsThePile) {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> indices;
  AddGrid(positions, indices, 50, 2.0f, -50.0f, -50.0f);
  AddStack(positions, indices, 300, 0.5f, 12.25f, -30.25f);
  const auto mesh = LandMesh::FromArrays(positions, indices);
  ASSERT_NE(mesh, nullptr);
  const LandCrowding most = MostCrowdedSquare(mesh->triangles);
  EXPECT_GE(most.faces, 300);
  EXPECT_LE(most.faces, 300 + 8);
  // One face of the pile says where it is.
  EXPECT_NEAR(most.x, 12.4f, 0.1f);
  EXPECT_NEAR(most.z, -30.1f, 0.1f);
}

// Faces of random boxes, with degenerate ones that must not count: the sweeps give what a count over
// every candidate square or point gives (some square holding the most has its right side on some box's
// left side and its upper side on some box's lower side).
TEST(LandCrowdingTest, TheSweepCountsWhatEverySquareCounts) {
  std::uint64_t state = 12345;
  auto uniform = [&state](float lo, float hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices;
    const int faces = 50 + round * 10;
    for (int k = 0; k < faces; ++k) {
      const auto base = static_cast<std::uint32_t>(positions.size());
      const Vector3 a(uniform(-4, 4), uniform(-1, 1), uniform(-4, 4));
      const float reach = round % 2 == 0 ? 0.5f : 3.0f;
      const Vector3 b = a + Vector3(uniform(-reach, reach), uniform(-1, 1), uniform(-reach, reach));
      // Every seventh face is a line, and so degenerate.
      const Vector3 c = k % 7 == 0 ? a + (b - a) * 0.5f : a + Vector3(uniform(-reach, reach), 0.3f, uniform(-reach, reach));
      positions.insert(positions.end(), {a, b, c});
      indices.insert(indices.end(), {base, base + 1, base + 2});
    }
    const auto mesh = LandMesh::FromArrays(positions, indices);
    ASSERT_NE(mesh, nullptr);
    std::int32_t plain = 0;
    for (const LandTriangle& corner : mesh->triangles) {
      for (const LandTriangle& lower : mesh->triangles) {
        if (corner.degenerate != 0 || lower.degenerate != 0) continue;
        const double x0 = double{corner.centroid.x} - corner.halfExtents.x - kCrowdingSquareSide;
        const double z0 = double{lower.centroid.z} - lower.halfExtents.z - kCrowdingSquareSide;
        std::int32_t count = 0;
        for (const LandTriangle& t : mesh->triangles) {
          if (t.degenerate != 0) continue;
          const bool meetsX = double{t.centroid.x} + t.halfExtents.x >= x0 &&
                              double{t.centroid.x} - t.halfExtents.x <= x0 + kCrowdingSquareSide;
          const bool meetsZ = double{t.centroid.z} + t.halfExtents.z >= z0 &&
                              double{t.centroid.z} - t.halfExtents.z <= z0 + kCrowdingSquareSide;
          count += meetsX && meetsZ ? 1 : 0;
        }
        plain = std::max(plain, count);
      }
    }
    EXPECT_EQ(MostCrowdedSquare(mesh->triangles).faces, plain);

    // Layers: the most open boxes over one point is reached at a lower corner of some box.
    auto counted = [](const LandTriangle& t) {
      const float y = std::fabs(t.normal.y);
      return t.degenerate == 0 && y >= std::fabs(t.normal.x) && y >= std::fabs(t.normal.z);
    };
    auto low = [](float a, float b, float c) { return std::min({a, b, c}) + kLayerMargin; };
    auto high = [](float a, float b, float c) { return std::max({a, b, c}) - kLayerMargin; };
    std::int32_t layers = 0;
    for (const LandTriangle& corner : mesh->triangles) {
      for (const LandTriangle& lower : mesh->triangles) {
        if (!counted(corner) || !counted(lower)) continue;
        const double px = low(corner.p0.x, corner.p1.x, corner.p2.x), pz = low(lower.p0.z, lower.p1.z, lower.p2.z);
        std::int32_t count = 0;
        for (const LandTriangle& t : mesh->triangles) {
          if (!counted(t)) continue;
          count += low(t.p0.x, t.p1.x, t.p2.x) <= px && px < high(t.p0.x, t.p1.x, t.p2.x) &&
                           low(t.p0.z, t.p1.z, t.p2.z) <= pz && pz < high(t.p0.z, t.p1.z, t.p2.z)
                       ? 1
                       : 0;
        }
        layers = std::max(layers, count);
      }
    }
    EXPECT_EQ(MostLayers(mesh->triangles).faces, layers);
  }
}

}  // namespace
