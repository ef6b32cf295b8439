// Loading a land: one X file becomes the drawn land mesh and the world's land collision mesh with its
// land chip. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "physics/world.h"
#include "platform/media/mesh_file.h"

class RenderDevice;

struct LoadedLand {
  // The drawn land (its materials half transparent and without emissive colour); null until a land has
  // loaded. The application object makes and releases its device objects.
  std::unique_ptr<CMeshFile> mesh;
  // The faces of the loaded land.
  std::int32_t triangleCount = 0;
  // The loaded land's signature, one input of the HUD's result code (see BuildLandFromMesh).
  std::int32_t sum = 0;

  // No land, as at program start (the world's land is the world's to release).
  void Reset() { *this = LoadedLand{}; }
};

// The program's loaded land.
extern LoadedLand g_LoadedLand;

// Loads the land X file at `path` (its texture names are looked up in the file's own folder) and, only
// when everything has loaded, replaces g_LoadedLand.mesh, the world's land mesh and land chip,
// g_LoadedLand.triangleCount and g_LoadedLand.sum, and sets the world's frame counter to -1 so that its next step
// gathers the land faces anew. Otherwise returns false with the reason in `error`, and the land that
// was loaded before stays as it was.
//
// The drawn copy on the device (g_LandDeviceMesh) is replaced with the mesh: with a device given, in
// this same call; without one (while the device objects are being made), a copy that exists is marked
// stale and RefreshLandDeviceMesh makes it anew before it is drawn. A copy never draws the faces of one
// land with the materials of another.
//
// The land's pictures are held through `pictures` (the program's budget, which every mesh shares); a
// land that replaces another may use the room of the one it replaces. A caller that pays for the
// pictures (a script) gives its share: a land whose pictures need more is refused by their headers,
// before any is decoded, and the share tells what the load decoded, whether or not it succeeded.
struct LandPictureShare {
  // RGBA bytes of pictures the load may decode.
  std::size_t mayDecode = CMeshFile::kAnyPictureBytes;
  // RGBA bytes of the pictures the load decoded, by their headers (CMeshFile::DecodedPictureBytes).
  std::size_t decoded = 0;

  // The share of a caller that counts pictures in pixels (of four bytes): none below 0.
  static LandPictureShare OfPixels(std::int64_t pixels);
  std::int64_t DecodedPixels() const;
};
bool LoadLandMesh(World& world, PictureBudget& pictures, const std::filesystem::path& path, std::string& error,
                  RenderDevice* device = nullptr, LandPictureShare* share = nullptr);

// Makes the land's device copy from g_LoadedLand.mesh (or releases it when no land is loaded).
void RestoreLandDeviceMesh(RenderDevice& device);
// The same, only when a load without a device left the copy stale. The land drawing calls it.
void RefreshLandDeviceMesh(RenderDevice& device);
