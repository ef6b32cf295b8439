// A loaded mesh as plain CPU data: what the drawing uploads, and what the land collision mesh and the
// ray test read. Faces are sorted by material (file order kept within a material); each material has
// one subset, in material order, so a subset's position is its material's index.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/image.h"

// 32 bytes: position, normal, one pair of texture coordinates.
struct MeshVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 2> texCoord{};
};
static_assert(sizeof(MeshVertex) == 32);

using ColorValue = std::array<float, 4>;  // r, g, b, a

struct MeshMaterial {
  ColorValue diffuse{};
  ColorValue ambient{};   // the diffuse colour, as loaded
  ColorValue specular{};  // alpha 1
  ColorValue emissive{};  // alpha 1
  float power = 0.0f;
  std::string textureFile;               // as named in the file
  std::shared_ptr<const Image> texture;  // null when none or when it did not load
};

struct MeshSubset {
  std::uint32_t material = 0;
  std::uint32_t faceStart = 0;  // first triangle
  std::uint32_t faceCount = 0;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::vector<MeshSubset> subsets;     // one per material
  std::vector<MeshMaterial> materials;
  bool hasNormals = false;    // false when no mesh of the file stores normals
  bool hasTexCoords = false;  // false when no mesh of the file stores texture coordinates

  std::size_t TriangleCount() const { return indices.size() / 3; }
  bool Empty() const { return indices.empty(); }
};
