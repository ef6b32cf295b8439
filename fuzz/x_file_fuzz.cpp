// Feeds arbitrary bytes to the X-file mesh reader and checks what it builds.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/media/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MeshData mesh;
  std::string error;
  if (BuildMeshFromXFile(std::span<const std::uint8_t>(data, size), mesh, error)) {
    // Every index names a vertex and the subsets cover the triangles in order.
    for (std::uint32_t index : mesh.indices) {
      if (index >= mesh.vertices.size()) std::abort();
    }
    std::size_t next = 0;
    for (const MeshSubset& subset : mesh.subsets) {
      if (subset.faceStart != next || subset.material >= mesh.materials.size()) std::abort();
      next += subset.faceCount;
    }
    if (next != mesh.TriangleCount()) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
