// Feeds arbitrary bytes through the X-file reader into the land builder, then asks the built land the
// questions the game asks of it: the ray test, the height and the contact gathers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "app/scene/land_from_mesh.h"
#include "app/scene/land_ray.h"
#include "platform/media/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MeshData mesh;
  std::string error;
  if (!BuildMeshFromXFile(std::span<const std::uint8_t>(data, size), mesh, error)) return 0;
  const LandBuild build = BuildLandFromMesh(mesh, error);
  if (build.mesh == nullptr) {
    if (error.empty()) std::abort();
    return 0;
  }
  LandMesh& land = *build.mesh;
  if (static_cast<std::size_t>(land.triangleCount) != mesh.TriangleCount()) std::abort();
  for (const LandTriangle& t : land.triangles) {
    // Friction factors are never negative; NaN cannot come from a file's finite numbers.
    if (!(t.surfaceFriction >= 0.0f && t.surfaceFriction2 >= 0.0f) || std::isnan(t.spinDamping)) std::abort();
  }
  const float down = IntersectLand(&land, Vector3(0.5f, 1000.0f, 0.5f), Vector3(0.0f, -1.0f, 0.0f));
  const float across = IntersectLand(&land, Vector3(-1000.0f, 0.5f, 0.25f), Vector3(1.0f, 0.0f, 0.0f));
  if (!(down >= 0.0f) || !(across >= 0.0f)) std::abort();
  land.TopHeight(0.5f, 0.5f);
  land.ClearCoarse();
  land.GatherCoarse(Vector3(0.0f, 0.0f, 0.0f), 50.0f);
  return 0;
}
