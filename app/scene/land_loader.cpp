// Land loading: both meshes are built aside and swapped in together, so a file that fails to load never
// leaves the world without the land it had.
#include "app/scene/land_loader.h"

#include <algorithm>
#include <type_traits>

#include "app/scene/land_from_mesh.h"
#include "app/scene/scene_meshes.h"
#include "physics/land_mesh.h"

constinit LoadedLand g_LoadedLand;

namespace {

// Diffuse alpha of every drawn land material.
constexpr float kLandDiffuseAlpha = 0.5f;
// Decoded pictures are RGBA.
constexpr std::size_t kBytesPerPixel = 4;

static_assert(std::is_nothrow_move_assignable_v<LandMesh>, "the built land is moved into the world's");

// Set when g_LoadedLand.mesh changed while its device copy could not be made anew.
bool g_LandDeviceMeshStale = false;

// After g_LoadedLand.mesh changed: the device copy follows at once, or is marked stale.
void ReplaceLandDeviceMesh(RenderDevice* device) {
  if (device != nullptr) {
    RestoreLandDeviceMesh(*device);
  } else if (g_LandDeviceMesh.Attached()) {
    g_LandDeviceMeshStale = true;
  }
}

}  // namespace

LandPictureShare LandPictureShare::OfPixels(std::int64_t pixels) {
  constexpr auto kMostPixels = static_cast<std::int64_t>(CMeshFile::kAnyPictureBytes / kBytesPerPixel);
  LandPictureShare share;
  share.mayDecode = static_cast<std::size_t>(std::clamp<std::int64_t>(pixels, 0, kMostPixels)) * kBytesPerPixel;
  return share;
}

std::int64_t LandPictureShare::DecodedPixels() const { return static_cast<std::int64_t>(decoded / kBytesPerPixel); }

void RestoreLandDeviceMesh(RenderDevice& device) {
  if (g_LoadedLand.mesh) {
    MeshHolder::RestoreMeshCopy(device, *g_LoadedLand.mesh, g_LandDeviceMesh);
  } else {
    g_LandDeviceMesh.Detach(device);
  }
  g_LandDeviceMeshStale = false;
}

void RefreshLandDeviceMesh(RenderDevice& device) {
  if (g_LandDeviceMeshStale) RestoreLandDeviceMesh(device);
}

bool LoadLandMesh(World& world, PictureBudget& pictures, const std::filesystem::path& path, std::string& error,
                  RenderDevice* device, LandPictureShare* share) {
  auto mesh = std::make_unique<CMeshFile>("CD3DFile_Mesh", pictures);
  // The pictures of the land loaded before make room for the new ones once it goes.
  const bool loaded = mesh->Load(path.parent_path(), path.filename().string(), error, g_LoadedLand.mesh.get(),
                                 share != nullptr ? share->mayDecode : CMeshFile::kAnyPictureBytes);
  if (share != nullptr) share->decoded = mesh->DecodedPictureBytes();
  if (!loaded) return false;
  LandBuild build = BuildLandFromMesh(mesh->Data(), error);
  if (build.mesh == nullptr) return false;

  // The surface values now live in the faces; the emissive colours must not light the drawn land.
  for (MeshMaterial& material : mesh->Materials()) {
    material.diffuse[3] = kLandDiffuseAlpha;
    material.emissive[0] = material.emissive[1] = material.emissive[2] = 0.0f;
  }

  LandMesh* landMesh = world.CreateLand(0, 0);  // the new land chip, and an empty mesh to fill
  if (landMesh == nullptr) {
    // Out of memory: the world's old land is gone already, so the drawn one goes with it.
    g_LoadedLand.mesh.reset();
    g_LoadedLand.triangleCount = 0;
    g_LoadedLand.sum = 0;
    ReplaceLandDeviceMesh(device);
    error = "Not enough memory.";
    return false;
  }
  *landMesh = std::move(*build.mesh);
  world.landChip->bodyKind = BodyKind::kLand;
  world.frameCounter = -1;
  g_LoadedLand.triangleCount = landMesh->triangleCount;
  g_LoadedLand.sum = build.sum;
  g_LoadedLand.mesh = std::move(mesh);
  ReplaceLandDeviceMesh(device);
  return true;
}
