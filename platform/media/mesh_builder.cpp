// Joining X-file meshes into one indexed triangle list with a subset per material.
#include "platform/media/mesh_builder.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

// A triangle's material, counted across the materials of all meshes, and its three indices into
// data.vertices; kept until the triangles are grouped by material.
struct Triangle {
  std::uint32_t material;
  std::array<std::uint32_t, 3> corners;
};

std::array<float, 3> TransformPoint(const std::array<float, 3>& p, const XMatrix& m) {
  std::array<float, 3> r;
  // The point is a row vector times the row-major matrix, so m[12..14] add the translation: with
  // no rotation and m[12] = 5, (1, 2, 3) becomes (6, 2, 3).
  for (int col = 0; col < 3; ++col) r[col] = p[0] * m[col] + p[1] * m[4 + col] + p[2] * m[8 + col] + m[12 + col];
  return r;
}

// Normals follow the inverse transpose of the transform's 3x3 part. The cofactor matrix is that times
// the determinant, which leaves the direction alone (its sign is put right below); the drawing
// normalises normals, so their length does not matter.
std::array<float, 9> NormalMatrix(const XMatrix& m) {
  auto at = [&](int row, int col) { return m[row * 4 + col]; };
  std::array<float, 9> c;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The cycled rows and columns build the cofactor's sign in: row 0, column 1 gives m12*m20 -
      // m10*m22, which is minus its minor.
      const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (col + 1) % 3, c1 = (col + 2) % 3;
      c[row * 3 + col] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
    }
  }
  // The determinant, expanded along the first row with the cofactors just made.
  const float det = at(0, 0) * c[0] + at(0, 1) * c[1] + at(0, 2) * c[2];
  // A mirroring transform (determinant below zero) would otherwise turn every normal round.
  if (det < 0.0f) {
    for (float& v : c) v = -v;
  }
  return c;
}

std::array<float, 3> TransformNormal(const std::array<float, 3>& n, const std::array<float, 9>& c) {
  std::array<float, 3> r;
  // A row vector times the 3x3 matrix, with no translation.
  for (int col = 0; col < 3; ++col) r[col] = n[0] * c[col] + n[1] * c[3 + col] + n[2] * c[6 + col];
  return r;
}

MeshMaterial ConvertMaterial(const XMaterial& x) {
  MeshMaterial m;
  m.diffuse = x.diffuse;
  m.ambient = x.diffuse;
  // The X material stores three components for these; alpha is set to 1.
  m.specular = {x.specular[0], x.specular[1], x.specular[2], 1.0f};
  m.emissive = {x.emissive[0], x.emissive[1], x.emissive[2], 1.0f};
  m.power = x.power;
  m.textureFile = x.textureFile;
  return m;
}

// White, with zero power and no texture, both from the MeshMaterial defaults.
MeshMaterial DefaultMaterial() {
  MeshMaterial m;
  m.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  m.ambient = m.diffuse;
  m.specular = {0.0f, 0.0f, 0.0f, 1.0f};
  m.emissive = {0.0f, 0.0f, 0.0f, 1.0f};
  return m;
}

// Adds one mesh's vertices and triangles; the reader has checked every index they use.
void AddMesh(const XMesh& mesh, std::uint32_t materialBase, MeshData& data, std::vector<Triangle>& triangles) {
  const bool identity = mesh.transform == kXIdentity;  // keep the stored values bit for bit
  const std::array<float, 9> normalMatrix = NormalMatrix(mesh.transform);
  const bool hasNormals = !mesh.normalCorners.empty();
  // Position i of this mesh becomes vertex base + i, so the file's numbering is kept within the
  // joined list.
  const auto base = static_cast<std::uint32_t>(data.vertices.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    MeshVertex v;
    v.position = identity ? mesh.positions[i] : TransformPoint(mesh.positions[i], mesh.transform);
    // Texture coordinates are stored per position, not per corner.
    if (!mesh.texCoords.empty()) v.texCoord = mesh.texCoords[i];
    data.vertices.push_back(v);
  }
  // A vertex takes the normal of its first corner; a corner with another normal gets a copy.
  std::vector<std::uint32_t> normalOf(mesh.positions.size(), UINT32_MAX);
  // Copies are keyed by position and normal: if position 4 first meets normal 7 and then twice
  // normal 9, a single copy serves both corners with normal 9.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> copies;
  auto vertexFor = [&](std::uint32_t position, std::size_t corner) -> std::uint32_t {
    if (!hasNormals) return base + position;
    const std::uint32_t normal = mesh.normalCorners[corner];
    if (normalOf[position] == UINT32_MAX || normalOf[position] == normal) {
      if (normalOf[position] == UINT32_MAX) {
        normalOf[position] = normal;
        const std::array<float, 3>& n = mesh.normals[normal];
        data.vertices[base + position].normal = identity ? n : TransformNormal(n, normalMatrix);
      }
      return base + position;
    }
    // A new copy takes the current vertex count as its index, so it lands after this mesh's
    // positions and any earlier copies.
    const auto [it, added] = copies.try_emplace({position, normal}, static_cast<std::uint32_t>(data.vertices.size()));
    if (added) {
      // The copy keeps the original's position and texture coordinate, and only its normal
      // differs.
      MeshVertex v = data.vertices[base + position];
      const std::array<float, 3>& n = mesh.normals[normal];
      v.normal = identity ? n : TransformNormal(n, normalMatrix);
      data.vertices.push_back(v);
    }
    return it->second;
  };
  std::size_t corner = 0;
  for (std::size_t f = 0; f < mesh.faceSizes.size(); ++f) {
    std::uint32_t material = 0;
    // A material list shorter than the face list gives its last entry to the remaining faces: with
    // [2] and five faces, every face uses material 2.
    if (!mesh.faceMaterials.empty()) material = f < mesh.faceMaterials.size() ? mesh.faceMaterials[f] : mesh.faceMaterials.back();
    const std::uint32_t size = mesh.faceSizes[f];
    const std::uint32_t first = vertexFor(mesh.faceCorners[corner], corner);
    std::uint32_t previous = vertexFor(mesh.faceCorners[corner + 1], corner + 1);
    // A fan from the first corner: corners a, b, c, d give (a, b, c) and (a, c, d).
    for (std::uint32_t k = 2; k < size; ++k) {
      const std::uint32_t next = vertexFor(mesh.faceCorners[corner + k], corner + k);
      triangles.push_back({materialBase + material, {first, previous, next}});
      previous = next;
    }
    // Corners are counted over all faces, since normalCorners runs parallel to faceCorners.
    corner += size;
  }
}

}  // namespace

MeshData BuildMeshData(const std::vector<XMesh>& meshes) {
  MeshData data;
  std::vector<Triangle> triangles;
  for (const XMesh& mesh : meshes) {
    // This mesh's material numbers are shifted past the materials that earlier meshes added.
    const auto materialBase = static_cast<std::uint32_t>(data.materials.size());
    if (mesh.hasMaterialList && !mesh.materials.empty()) {
      for (const XMaterial& m : mesh.materials) data.materials.push_back(ConvertMaterial(m));
    } else {
      // Each mesh therefore adds at least one material, and so at least one subset.
      data.materials.push_back(DefaultMaterial());
    }
    // The flags are joined with OR: if one mesh has normals the flag is set, and the vertices of
    // the other meshes keep zero normals.
    data.hasNormals = data.hasNormals || !mesh.normalCorners.empty();
    data.hasTexCoords = data.hasTexCoords || !mesh.texCoords.empty();
    AddMesh(mesh, materialBase, data, triangles);
  }
  // Group by material, keeping the order of the faces within each (a counting sort is stable).
  std::vector<std::uint32_t> counts(data.materials.size(), 0);
  for (const Triangle& t : triangles) ++counts[t.material];
  std::vector<std::uint32_t> next(data.materials.size(), 0);
  std::uint32_t start = 0;
  // Running totals of the counts: counts [2, 0, 3] give subsets starting at triangles 0, 2 and 2,
  // and a material without faces keeps its subset with count 0.
  for (std::uint32_t m = 0; m < data.materials.size(); ++m) {
    data.subsets.push_back({m, start, counts[m]});
    next[m] = start;
    start += counts[m];
  }
  data.indices.resize(triangles.size() * 3);
  for (const Triangle& t : triangles) {
    // Each triangle takes the next free slot of its material, so triangles keep their order within
    // a material.
    const std::uint32_t slot = next[t.material]++;
    for (int k = 0; k < 3; ++k) data.indices[slot * 3 + k] = t.corners[k];
  }
  return data;
}
