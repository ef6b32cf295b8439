// Boxes and cylinders for the editor's chip meshes.
#include "editor/view/chip_meshes.h"

#include <cmath>
#include <numbers>

#include "editor/chip_stat.h"

namespace vte {

namespace {

constexpr float kHalf = 0.3f;        // half the chip's side
constexpr float kThickness = 0.03f;  // half the chip's thickness
constexpr float kPlaceholderHalf = 0.12f;  // well above the thickest chip (the core's 0.045)

void AddQuad(MeshData& mesh, const std::array<std::array<float, 3>, 4>& corners, const std::array<float, 3>& normal) {
  // Indices are offset from the vertex count before the push, so each quad indexes its own four
  // vertices.
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) mesh.vertices.push_back({corners[static_cast<std::size_t>(i)], normal, {uv[i][0], uv[i][1]}});
  // Splits the quad into triangles 0-1-2 and 0-2-3; the corners must be given in order around the
  // quad.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

// An axis-aligned box by its centre and half sizes.
void AddBox(MeshData& mesh, float cx, float cy, float cz, float hx, float hy, float hz) {
  // Each face has its own four vertices, carrying that face's outward normal, so edges stay sharp.
  const float x0 = cx - hx, x1 = cx + hx, y0 = cy - hy, y1 = cy + hy, z0 = cz - hz, z1 = cz + hz;
  AddQuad(mesh, {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}}, {0, 1, 0});
  AddQuad(mesh, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}, {0, -1, 0});
  AddQuad(mesh, {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}}, {0, 0, -1});
  AddQuad(mesh, {{{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}}, {0, 0, 1});
  AddQuad(mesh, {{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}}, {-1, 0, 0});
  AddQuad(mesh, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}, {1, 0, 0});
}

// A cylinder along y by its centre, radius and half height.
void AddCylinder(MeshData& mesh, float cx, float cy, float cz, float radius, float halfHeight, int segments) {
  for (int i = 0; i < segments; ++i) {
    // Each segment spans 2π/segments. With 24 segments that is 15°, and each segment adds 10
    // vertices and 12 indices, so a wheel has 240 vertices and 288 indices.
    const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(segments);
    const float x0 = cx + radius * std::cos(a0), z0 = cz + radius * std::sin(a0);
    const float x1 = cx + radius * std::cos(a1), z1 = cz + radius * std::sin(a1);
    const float mid = (a0 + a1) / 2;
    AddQuad(mesh, {{{x0, cy - halfHeight, z0}, {x0, cy + halfHeight, z0}, {x1, cy + halfHeight, z1}, {x1, cy - halfHeight, z1}}},
            {std::cos(mid), 0, std::sin(mid)});
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    // Adds the top cap triangle and then the bottom one: the centre plus this segment's two rim
    // points, with normals straight up and straight down.
    for (float y : {cy + halfHeight, cy - halfHeight}) {
      const float ny = y > cy ? 1.0f : -1.0f;
      mesh.vertices.push_back({{cx, y, cz}, {0, ny, 0}, {0.5f, 0.5f}});
      mesh.vertices.push_back({{x0, y, z0}, {0, ny, 0}, {0, 0}});
      mesh.vertices.push_back({{x1, y, z1}, {0, ny, 0}, {1, 0}});
    }
    for (std::uint32_t k = 0; k < 6; ++k) mesh.indices.push_back(base + k);
  }
}

// The open square of the frame chips.
void AddFrameOutline(MeshData& mesh) {
  constexpr float kBar = 0.05f;
  // Two bars run the full width at z = ±0.25, each 0.1 deep. The side bars at x = ±0.25 have half
  // length 0.2, so they end where the full bars begin, and no two bars overlap.
  AddBox(mesh, 0, 0, -kHalf + kBar, kHalf, kThickness, kBar);
  AddBox(mesh, 0, 0, kHalf - kBar, kHalf, kThickness, kBar);
  AddBox(mesh, -kHalf + kBar, 0, 0, kBar, kThickness, kHalf - 2 * kBar);
  AddBox(mesh, kHalf - kBar, 0, 0, kBar, kThickness, kHalf - 2 * kBar);
}

void Finish(MeshData& mesh) {
  // A mesh with no triangles is left without a material or subset.
  if (mesh.indices.empty()) return;
  MeshMaterial material;
  material.diffuse = material.ambient = {1, 1, 1, 1};
  material.specular = material.emissive = {0, 0, 0, 1};
  mesh.materials = {material};
  // One white material, and one subset covering every triangle: a box gives 36 indices, so 12
  // triangles.
  mesh.subsets = {{0, 0, static_cast<std::uint32_t>(mesh.indices.size() / 3)}};
  mesh.hasNormals = mesh.hasTexCoords = true;
}

}  // namespace

ChipMeshes MakeChipMeshes() {
  ChipMeshes m;
  auto& t = m.typeMeshes;
  AddBox(t[kTypeChip], 0, 0, 0, kHalf, kThickness, kHalf);
  AddFrameOutline(t[kTypeFrame]);
  // The wheel is a disc of radius 0.3 and height 0.12 standing on the y axis, 24 segments round.
  AddCylinder(t[kTypeWheel], 0, 0, 0, kHalf, 0.06f, 24);
  AddBox(t[kTypeJet], 0, 0, 0, kHalf, kThickness, kHalf);
  // The nozzle's centre lies 0.15 below the chip and its half height is 0.12, so it reaches from y
  // = -0.27 up to -0.03, flush with the chip's underside.
  AddCylinder(t[kTypeJet], 0, -0.15f, 0, 0.12f, 0.12f, 16);  // the nozzle below the chip
  // Trims and rudders: the chip with a fin that shows the axis they turn about.
  AddBox(t[kTypeTrim], 0, 0, 0, kHalf, kThickness, kHalf);
  // The fin's centre is at y = 0.06 and its half height 0.03, so it stands from the chip's top
  // face (0.03) up to 0.09. It runs along x, while the rudder's fin runs along z.
  AddBox(t[kTypeTrim], 0, 0.06f, 0, kHalf, 0.03f, 0.02f);
  AddFrameOutline(t[kTypeTrimFrame]);
  AddBox(t[kTypeTrimFrame], 0, 0.06f, 0, kHalf, 0.03f, 0.02f);
  AddBox(t[kTypeRudder], 0, 0, 0, kHalf, kThickness, kHalf);
  AddBox(t[kTypeRudder], 0, 0.06f, 0, 0.02f, 0.03f, kHalf);
  AddFrameOutline(t[kTypeRudderFrame]);
  AddBox(t[kTypeRudderFrame], 0, 0.06f, 0, 0.02f, 0.03f, kHalf);
  // The core is one and a half times as thick as a chip: half thickness 0.045.
  AddBox(t[kTypeCore], 0, 0, 0, kHalf, kThickness * 1.5f, kHalf);
  AddBox(t[kTypeMarker], 0, 0, 0, kHalf, kThickness, kHalf);
  // Placeholder types get a cube 0.24 on a side. Each type appears once in kPlaceholderTypes, so
  // it is built once.
  for (int type : kPlaceholderTypes) AddBox(t[static_cast<std::size_t>(type)], 0, 0, 0, kPlaceholderHalf, kPlaceholderHalf, kPlaceholderHalf);
  AddBox(m.plainMesh, 0, 0, 0, kHalf, kThickness, kHalf);
  for (MeshData& mesh : t) Finish(mesh);
  Finish(m.plainMesh);

  auto& c = m.typeColors;
  // Types not set below stay white.
  c.fill({1, 1, 1, 1});
  c[kTypeChip] = {0.85f, 0.85f, 0.8f, 1};
  c[kTypeFrame] = {0.6f, 0.6f, 0.65f, 1};
  c[kTypeWheel] = {0.2f, 0.2f, 0.22f, 1};
  c[kTypeJet] = {0.9f, 0.55f, 0.2f, 1};
  c[kTypeTrim] = {0.55f, 0.8f, 0.55f, 1};
  c[kTypeTrimFrame] = {0.4f, 0.65f, 0.4f, 1};
  c[kTypeRudder] = {0.55f, 0.65f, 0.9f, 1};
  c[kTypeRudderFrame] = {0.4f, 0.5f, 0.8f, 1};
  c[kTypeCore] = {0.95f, 0.85f, 0.3f, 1};
  c[kTypeMarker] = {1, 0, 0, 1};
  for (int type : kPlaceholderTypes) c[static_cast<std::size_t>(type)] = {0.85f, 0.3f, 0.85f, 1};
  return m;
}

}  // namespace vte
