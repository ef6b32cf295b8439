// Mesh building operations and the small vector algebra they use.
#include "assets/mesh.h"

#include <algorithm>
#include <cmath>

#include "base/scalar_math.h"

namespace assets {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A zero vector yields straight up (0, 1, 0) rather than a division by zero.
Vec3 Normalized(Vec3 a) {
  const float len = Length(a);
  return len > 0 ? a * (1 / len) : Vec3{0, 1, 0};
}

// Row-vector convention: the result is d times the matrix, a sum of the rows weighted by d's
// components.
Vec3 Affine::Direction(Vec3 d) const { return row[0] * d.x + row[1] * d.y + row[2] * d.z; }
Vec3 Affine::Point(Vec3 p) const { return Direction(p) + translation; }

// At 90 degrees, row 1 becomes (0, 0, 1), so +y is turned into +z.
Affine RotationX(float degrees) {
  const float s = std::sin(degrees * kDegreesToRadians), c = std::cos(degrees * kDegreesToRadians);
  Affine m;
  m.row[1] = {0, c, s};
  m.row[2] = {0, -s, c};
  return m;
}

Affine RotationY(float degrees) {
  const float s = std::sin(degrees * kDegreesToRadians), c = std::cos(degrees * kDegreesToRadians);
  Affine m;
  m.row[0] = {c, 0, -s};
  m.row[2] = {s, 0, c};
  return m;
}

Affine RotationZ(float degrees) {
  const float s = std::sin(degrees * kDegreesToRadians), c = std::cos(degrees * kDegreesToRadians);
  Affine m;
  m.row[0] = {c, s, 0};
  m.row[1] = {-s, c, 0};
  return m;
}

Affine Translation(Vec3 t) {
  Affine m;
  m.translation = t;
  return m;
}

// Rotates a's rows and moves a's translation by b, so Then(a, b).Point(p) equals
// b.Point(a.Point(p)).
Affine Then(const Affine& a, const Affine& b) {
  Affine m;
  for (int i = 0; i < 3; ++i) m.row[i] = b.Direction(a.row[i]);
  m.translation = b.Point(a.translation);
  return m;
}

int Mesh::AddMaterial(const MeshMaterial& m) {
  materials.push_back(m);
  return static_cast<int>(materials.size()) - 1;
}

std::uint32_t Mesh::AddVertex(Vec3 position, Vec3 normal, float u, float v) {
  vertices.push_back({position, normal, u, v});
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int material) {
  faces.push_back({{a, b, c}, material});
}

// Four new vertices share one flat normal taken from a, b and c. The quad is split along a–c, and
// the texture corners are a (u0, v0), b (u1, v0), c (u1, v1) and d (u0, v1).
void Mesh::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, float u0, float v0, float u1, float v1) {
  const Vec3 n = Normalized(Cross(b - a, c - a));
  const std::uint32_t ia = AddVertex(a, n, u0, v0);
  const std::uint32_t ib = AddVertex(b, n, u1, v0);
  const std::uint32_t ic = AddVertex(c, n, u1, v1);
  const std::uint32_t id = AddVertex(d, n, u0, v1);
  AddTriangle(ia, ib, ic, material);
  AddTriangle(ia, ic, id, material);
}

// The order b, a, d, c reverses the winding and so the normal. Each side gets its own vertices, so
// lighting differs per side.
void Mesh::AddTwoSidedQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material) {
  AddQuad(a, b, c, d, material);
  AddQuad(b, a, d, c, material);
}

// Only the rotation part acts on normals, and they are renormalised; translation leaves them
// unchanged.
void Mesh::Transform(std::size_t firstVertex, const Affine& m) {
  for (std::size_t i = firstVertex; i < vertices.size(); ++i) {
    vertices[i].position = m.Point(vertices[i].position);
    vertices[i].normal = Normalized(m.Direction(vertices[i].normal));
  }
}

// Stable sort: faces of the same material keep their relative order.
void Mesh::SortFacesByMaterial() {
  std::stable_sort(faces.begin(), faces.end(),
                   [](const MeshFace& a, const MeshFace& b) { return a.material < b.material; });
}

}  // namespace assets
