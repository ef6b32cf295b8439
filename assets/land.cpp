// The island's height field, surface choice and the bush hedge.
#include "assets/land.h"

#include "assets/noise.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

// Emissive colours carry the physics values, see land.h. Red: spin damping per contact sub-step;
// green and blue: friction factors less 1.
constexpr LandSurfaceInfo kSurfaces[] = {
    {"road", "Road.png", {0.55f, 0.55f, 0.55f, 1}, {0.0f, 0.2f, 0.1f}},
    {"grass", "Grass.png", {0.75f, 0.85f, 0.7f, 1}, {0.0f, 0.0f, 0.0f}},
    {"sand", "Sand.png", {0.95f, 0.9f, 0.8f, 1}, {0.004f, -0.2f, -0.1f}},
    {"rock", "Rock.png", {0.7f, 0.7f, 0.7f, 1}, {0.0f, 0.1f, 0.0f}},
    {"ice", "Ice.png", {0.9f, 0.95f, 1.0f, 1}, {0.0f, -0.9f, -0.9f}},
    {"mud", "Mud.png", {0.6f, 0.55f, 0.5f, 1}, {0.01f, -0.3f, -0.3f}},
    {"bush", "Bush.png", {0.8f, 0.9f, 0.8f, 1}, {-1.0f, 0.0f, 0.0f}},
};
static_assert(std::size(kSurfaces) == static_cast<std::size_t>(LandSurface::kCount));

// 0 outside radius r around (cx, cz), rising smoothly to 1 at the centre.
float Bump(float x, float z, float cx, float cz, float r) {
  const float d2 = ((x - cx) * (x - cx) + (z - cz) * (z - cz)) / (r * r);
  if (d2 >= 1) return 0;
  return (1 - d2) * (1 - d2);
}

float Distance(float x, float z, float cx, float cz) { return std::hypot(x - cx, z - cz); }

// The ramp runs along +x from the road; its top climbs 0.18 m per metre and ends in a drop.
constexpr float kRampStart = 30, kRampTop = 75, kRampEnd = 82, kRampHalfWidth = 7, kRampSlope = 0.18f;
constexpr float kRoadHalfWidth = 5;

// Raises the ground to the ramp's top along its strip, blending over 3 m at its sides.
float WithRamp(float ground, float x, float z) {
  if (x < kRampStart || x > kRampEnd) return ground;
  const float top = x <= kRampTop ? (x - kRampStart) * kRampSlope
                                  : (kRampTop - kRampStart) * kRampSlope * (1 - (x - kRampTop) / (kRampEnd - kRampTop));
  const float side = 1 - Smoothstep(kRampHalfWidth, kRampHalfWidth + 3, std::fabs(z));
  return ground + (std::max(ground, top) - ground) * side;
}

bool OnRoad(float x, float z) {
  if (Distance(x, z, 0, 0) < kStartFlatRadius) return true;
  if (x > 0 && x < kRampStart && std::fabs(z) < kRoadHalfWidth) return true;
  return x >= kRampStart && x <= kRampTop && std::fabs(z) < kRampHalfWidth;
}

float Terrain(float x, float z) {
  // Rolling ground.
  float h = 1.2f + 2.5f * (FractalNoise(x / 40 + 10, z / 40 + 10, 4, 7) - 0.5f);
  h += 0.6f * std::sin(x / 17) * std::cos(z / 23);
  // The hill in the south-west and a smaller one in the north-east.
  h += 22 * Bump(x, z, -58, -55, 42);
  h += 9 * Bump(x, z, 75, -70, 28);
  // The lake.
  h -= 5.5f * Bump(x, z, kLakeX, kLakeZ, kLakeRadius);
  // The island's shore falls into the sea from 95 m out.
  const float edge = std::max(std::fabs(x), std::fabs(z));
  if (edge > 95) h -= (edge - 95) * 0.35f;
  return h;
}

}  // namespace

float LandHeight(float x, float z) {
  float h = Terrain(x, z);
  // The road is levelled to the pad's height along its strip.
  if (x > 0 && x < kRampStart + 5) {
    const float road = 1 - Smoothstep(kRoadHalfWidth, kRoadHalfWidth + 6, std::fabs(z));
    h += (0 - h) * road * Smoothstep(0, 10, kRampStart + 5 - x);
  }
  // The ice field is flat.
  const float ice = 1 - Smoothstep(kIceRadius, kIceRadius + 8, Distance(x, z, kIceX, kIceZ));
  h += (kIceHeight - h) * ice;
  h = WithRamp(h, x, z);
  // The start pad: exactly 0 within its radius, blending into the land over the next 15 m.
  const float r = Distance(x, z, 0, 0);
  if (r <= kStartFlatRadius) return 0;
  return h * Smoothstep(kStartFlatRadius, 2 * kStartFlatRadius, r);
}

namespace {

LandSurface SurfaceOf(Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 centre = (a + b + c) * (1.0f / 3);
  const Vec3 n = Normalized(Cross(b - a, c - a));
  if (OnRoad(centre.x, centre.z) && n.y > 0.95f) return LandSurface::kRoad;
  if (Distance(centre.x, centre.z, kIceX, kIceZ) < kIceRadius) return LandSurface::kIce;
  if (n.y < 0.8f) return LandSurface::kRock;
  if (centre.y < g_WaterLevel - 0.15f) return LandSurface::kMud;
  // Beaches along the water; the low ground around the start pad stays grass.
  if (centre.y < g_WaterLevel + 0.6f && Distance(centre.x, centre.z, 0, 0) > 2 * kStartFlatRadius)
    return LandSurface::kSand;
  return LandSurface::kGrass;
}

// A bush: two crossed upright quads, seen from both sides, standing on the ground at (x, z).
void AddBush(Mesh& mesh, float x, float z, float height, float halfWidth, int material) {
  const float y = LandHeight(x, z) - 0.2f;
  for (int p = 0; p < 2; ++p) {
    const float a = 0.6f + 1.5707963f * p;
    const float dx = std::cos(a) * halfWidth, dz = std::sin(a) * halfWidth;
    mesh.AddTwoSidedQuad({x - dx, y + height, z - dz}, {x + dx, y + height, z + dz}, {x + dx, y, z + dz},
                         {x - dx, y, z - dz}, material);
  }
}

}  // namespace

Mesh BuildLand() {
  Mesh mesh;
  mesh.name = "Land";
  for (int s = 0; s < static_cast<int>(LandSurface::kCount); ++s) {
    const LandSurfaceInfo& info = kSurfaces[s];
    MeshMaterial m;
    m.diffuse = info.diffuse;
    m.power = 5;
    m.emissive = info.emissive;
    m.texture = info.texture;
    mesh.AddMaterial(m);
  }

  // Vertices row by row (z outer, x inner); texture repeats every 10 m.
  constexpr int kRow = kLandCells + 1;
  auto height = [](int i, int j) {
    return LandHeight(-kLandHalfSize + i * kLandSpacing, -kLandHalfSize + j * kLandSpacing);
  };
  for (int j = 0; j < kRow; ++j)
    for (int i = 0; i < kRow; ++i) {
      const float x = -kLandHalfSize + i * kLandSpacing, z = -kLandHalfSize + j * kLandSpacing;
      const float hl = height(std::max(i - 1, 0), j), hr = height(std::min(i + 1, kRow - 1), j);
      const float hd = height(i, std::max(j - 1, 0)), hu = height(i, std::min(j + 1, kRow - 1));
      const Vec3 n = Normalized({hl - hr, 2 * kLandSpacing, hd - hu});
      mesh.AddVertex({x, height(i, j), z}, n, x / 10, -z / 10);
    }
  for (int j = 0; j < kLandCells; ++j)
    for (int i = 0; i < kLandCells; ++i) {
      const std::uint32_t a = j * kRow + i, b = a + 1, c = a + kRow, d = c + 1;
      // Each cell is split along the same diagonal; both halves face up.
      const std::uint32_t tri[2][3] = {{a, c, b}, {b, c, d}};
      for (const auto& t : tri) {
        const LandSurface s = SurfaceOf(mesh.vertices[t[0]].position, mesh.vertices[t[1]].position,
                                        mesh.vertices[t[2]].position);
        mesh.AddTriangle(t[0], t[1], t[2], static_cast<int>(s));
      }
    }

  const int bush = static_cast<int>(LandSurface::kBush);
  for (int k = 0; k < 9; ++k) {
    const float x = -24 + 6.0f * k + 1.5f * (LatticeValue(k, 3, 11) - 0.5f);
    AddBush(mesh, x, kHedgeZ + 2.0f * (LatticeValue(k, 5, 11) - 0.5f), 1.8f + LatticeValue(k, 7, 11),
            1.6f, bush);
  }
  // The loader reads the faces grouped by material; writing them so keeps the file's face order.
  mesh.SortFacesByMaterial();
  return mesh;
}

}  // namespace assets
