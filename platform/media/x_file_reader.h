// Reading the meshes of a DirectX X file (text or binary) as the file stores them: frames with their
// transforms, meshes with positions, polygon faces, normals, texture coordinates and materials.
// Objects of other kinds (animations, skin weights, headers, templates) are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Bounds on a file's contents; a file beyond them is refused.
constexpr std::size_t kMaxXFileBytes = 32u << 20;
constexpr std::uint32_t kMaxXItems = 1u << 22;      // vertices, faces or corners of one mesh; all meshes together
constexpr std::uint32_t kMaxXMaterials = 4096;      // materials of one mesh
constexpr int kMaxXDepth = 64;                      // nesting of objects
// Totals over the whole file, so that any file within kMaxXFileBytes is read or refused in bounded time
// and memory whatever it repeats.
constexpr std::uint32_t kMaxXMeshes = 16384;          // meshes
constexpr std::uint32_t kMaxXFrames = 65536;          // frames
constexpr std::uint32_t kMaxXTotalMaterials = 65536;  // materials of all meshes and the file's own; also subsets
constexpr std::uint32_t kMaxXTextureNames = 4096;     // different texture file names

struct XMaterial {
  std::array<float, 4> diffuse{};  // face colour r, g, b, a
  float power = 0.0f;
  std::array<float, 3> specular{};
  std::array<float, 3> emissive{};
  std::string textureFile;  // as written in the file; empty when none
};

// Row-vector transform (translation in the fourth row), the layout the file stores.
using XMatrix = std::array<float, 16>;
constexpr XMatrix kXIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct XMesh {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::uint32_t> faceSizes;    // corners of each face, at least 3
  std::vector<std::uint32_t> faceCorners;  // vertex indices of all faces, one after the other
  std::vector<std::array<float, 3>> normals;
  std::vector<std::uint32_t> normalCorners;  // normal index of each corner; empty without normals
  std::vector<std::array<float, 2>> texCoords;  // one per vertex, or empty
  bool hasMaterialList = false;
  std::vector<std::uint32_t> faceMaterials;  // as stored: may be shorter than the face count
  std::vector<XMaterial> materials;
  XMatrix transform = kXIdentity;  // the frames' transforms, innermost first, multiplied together
};

// Reads every mesh of the file in file order. False with `error` for a malformed or truncated file.
bool ReadXFile(std::span<const std::uint8_t> bytes, std::vector<XMesh>& meshes, std::string& error);
