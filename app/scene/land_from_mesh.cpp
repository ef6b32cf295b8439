// Building the land's collision mesh and its signature from a loaded X mesh.
#include "app/scene/land_from_mesh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "base/float_to_int.h"
#include "physics/land_crowding.h"

namespace {

// The signature: a running sum in which each value is weighted by its place (sum × 31 + value, modulo
// 2^32), so that a face turned round or two faces swapped change it too. Floats enter by their bit
// patterns, so that it is exact and the same on every run.
void Add(std::uint32_t& sum, std::uint32_t value) { sum = sum * 31u + value; }
void Add(std::uint32_t& sum, float value) { Add(sum, std::bit_cast<std::uint32_t>(value)); }

std::string TooMany(const char* what, std::size_t count, std::int32_t limit) {
  return "The land has too many " + std::string(what) + " (" + std::to_string(count) + "; at most " +
         std::to_string(limit) + ").";
}

std::string Metres(float v) { return std::to_string(FloatToInt<long long>(std::round(v))); }

std::string CrowdedMessage(const LandCrowding& crowding) {
  return "The land has too many faces in one place (" + std::to_string(crowding.faces) +
         " meet one square metre near x " + Metres(crowding.x) + ", z " + Metres(crowding.z) + "; at most " +
         std::to_string(kMaxFacesPerSquareMetre) + ").";
}

std::string LayersMessage(const LandLayers& layers) {
  return "The land has too many faces over one another (" + std::to_string(layers.faces) + " layers near x " +
         Metres(layers.x) + ", y " + Metres(layers.y) + ", z " + Metres(layers.z) + "; at most " +
         std::to_string(kMaxLandLayers) + ").";
}

std::string SideLayersMessage(const LandLayers& layers) {
  return "The land has too many upright faces one behind another (" + std::to_string(layers.faces) +
         " layers near x " + Metres(layers.x) + ", y " + Metres(layers.y) + ", z " + Metres(layers.z) +
         "; at most " + std::to_string(kMaxSideLayers) + ").";
}

// For each face, the material of the first subset that holds it, or -1.
std::vector<std::int32_t> FaceMaterials(const MeshData& data, std::size_t faceCount) {
  std::vector<std::int32_t> faceMaterial(faceCount, -1);
  for (const MeshSubset& subset : data.subsets) {
    if (subset.material >= data.materials.size()) continue;
    const std::size_t start = std::min<std::size_t>(subset.faceStart, faceCount);
    const std::size_t end = std::min<std::size_t>(start + subset.faceCount, faceCount);
    for (std::size_t k = start; k < end; ++k) {
      if (faceMaterial[k] < 0) faceMaterial[k] = static_cast<std::int32_t>(subset.material);
    }
  }
  return faceMaterial;
}

}  // namespace

LandSurface SurfaceFromEmissive(const ColorValue& emissive) {
  LandSurface s;
  s.spinDamping = emissive[0];
  s.surfaceFriction = std::max(emissive[1] + 1.0f, 0.0f);
  s.surfaceFriction2 = std::max(emissive[2] + 1.0f, 0.0f);
  return s;
}

LandBuild BuildLandFromMesh(const MeshData& data, std::string& error) {
  const std::size_t vertexCount = data.vertices.size();
  const std::size_t faceCount = data.TriangleCount();
  if (vertexCount > static_cast<std::size_t>(kMaxLandVertices)) {
    error = TooMany("vertices", vertexCount, kMaxLandVertices);
    return {};
  }
  if (faceCount > static_cast<std::size_t>(kMaxLandTriangles)) {
    error = TooMany("faces", faceCount, kMaxLandTriangles);
    return {};
  }
  if (data.materials.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "The land has too many materials.";
    return {};
  }
  LandBuild build;
  try {
    build.mesh = std::make_unique<LandMesh>(static_cast<std::int32_t>(vertexCount),
                                            static_cast<std::int32_t>(faceCount));
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < vertexCount; ++i) {
      const std::array<float, 3>& p = data.vertices[i].position;
      build.mesh->vertices[i].position = Vector3(p[0], p[1], p[2]);
      for (float coordinate : p) Add(sum, coordinate);
    }
    const std::vector<std::int32_t> faceMaterial = FaceMaterials(data, faceCount);
    for (std::size_t k = 0; k < faceCount; ++k) {
      LandTriangle& t = build.mesh->triangles[k];
      LandSurface surface;
      if (faceMaterial[k] >= 0) {
        t.material = faceMaterial[k];
        surface = SurfaceFromEmissive(data.materials[static_cast<std::size_t>(faceMaterial[k])].emissive);
      }
      t.spinDamping = surface.spinDamping;
      t.surfaceFriction = surface.surfaceFriction;
      t.surfaceFriction2 = surface.surfaceFriction2;
      for (int c = 0; c < 3; ++c) {
        t.indices[c] = data.indices[3 * k + static_cast<std::size_t>(c)];
        Add(sum, t.indices[c]);
      }
      Add(sum, t.spinDamping);
      Add(sum, t.surfaceFriction);
      Add(sum, t.surfaceFriction2);
    }
    build.mesh->materialCount = static_cast<std::int32_t>(data.materials.size());
    // The surface values are set first: building counts the faces that can collide.
    if (!build.mesh->BuildTriangles()) {
      error = "The land has a face with a vertex that does not exist.";
      return {};
    }
    // Faces piled up in one place would make every search and drawing near them crawl.
    const LandCrowding crowding = MostCrowdedSquare(build.mesh->triangles);
    if (crowding.faces > kMaxFacesPerSquareMetre) {
      error = CrowdedMessage(crowding);
      return {};
    }
    // Large faces over one another would make every frame draw them all.
    const LandLayers layers = MostLayers(build.mesh->triangles);
    if (layers.faces > kMaxLandLayers) {
      error = LayersMessage(layers);
      return {};
    }
    // So would large upright faces one behind another, seen from the side.
    const LandLayers sideLayers = MostSideLayers(build.mesh->triangles);
    if (sideLayers.faces > kMaxSideLayers) {
      error = SideLayersMessage(sideLayers);
      return {};
    }
    build.sum = static_cast<std::int32_t>(sum);
  } catch (const std::bad_alloc&) {
    error = "Not enough memory.";
    return {};
  }
  return build;
}
