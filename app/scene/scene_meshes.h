// The meshes and HUD pictures of the scene: the table of chip, effect and marker meshes (indexed by the
// mesh numbers the drawing uses), the sky mesh, the HUD textures, the line vertex buffer and the light.
// Each mesh holder keeps the loaded file and its device copy; the application object loads the files
// and makes, restores, invalidates and deletes the device objects around the device's life.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/media/mesh_file.h"
#include "platform/render/device_mesh.h"
#include "platform/render/hud_sprite.h"
#include "platform/render/render_device.h"

// Mesh numbers: the index of each mesh in g_Meshes.
enum MeshIndex : int {
  kMeshCore = 0,
  kMeshChip = 1,
  kMeshWheel = 2,
  kMeshFreeWheel = 3,
  kMeshRudder = 4,
  kMeshTrim = 5,
  kMeshHub = 6,
  kMeshFrame = 7,
  kMeshWheelFast = 8,
  kMeshFreeWheelFast = 9,
  kMeshJet = 10,
  kMeshFire = 11,
  kMeshCompass = 12,
  kMeshCompass2 = 13,  // loaded, not drawn
  kMeshWater = 14,
  kMeshCheckPoint = 15,
  kMeshRudderFrame = 16,
  kMeshTrimFrame = 17,
  kMeshDust = 18,
  kMeshSplash = 19,
  kMeshBall = 20,
  kMeshWeight = 21,
  kMeshTyre = 22,
  kMeshCowl0 = 23,  // 23 .. 28: cowl by option 0 .. 5
  kMeshJetEffect = 29,
  kMeshArm = 30,
  kMeshFire2 = 31,
  kMeshBullet = 32,
  kMeshBalloon = 33,
  kMeshUserMarker = 34,
  kMeshCount = 35,
};

// HUD picture numbers: the index of each picture in g_HudTextures.
enum HudTextureIndex : int {
  kHudMeter1 = 0,   // 0 .. 4: Meter1 .. Meter5
  kHudStick1 = 5,   // 5 .. 14: Stick1 .. Stick10
  kHudTitle = 15,
  kHudState = 16,
  kHudState2 = 17,
  kHudViewState = 18,
  kHudEdge = 19,
  kHudCcd = 20,
  kHudCheckPoint = 21,
  kHudTextureCount = 22,
};

// One mesh of the scene: the file's data and, while the device objects live, its device copy.
class MeshHolder {
 public:
  // The mesh's pictures are held through `pictures`, which must outlive the holder.
  MeshHolder(std::string name, PictureBudget& pictures) : file(std::move(name), pictures) {}

  // Loads `fileName` from `folder` (through the framework's file lookup).
  bool Load(const std::filesystem::path& folder, std::string_view fileName, std::string& error) {
    return file.Load(folder, fileName, error);
  }
  // Makes the device copy of what is loaded (nothing for an empty holder).
  void Restore(RenderDevice& device) { RestoreMeshCopy(device, file, copy); }
  // Releases the device copy.
  void Invalidate(RenderDevice& device) { copy.Detach(device); }
  // Releases the device copy and the loaded data; the holder stays.
  void Destroy(RenderDevice& device) {
    copy.Detach(device);
    file.Destroy();
  }
  // Draws the opaque and the transparent subsets with the materials as they stand now.
  bool Draw(RenderDevice& device, bool opaque = true, bool transparent = true) const {
    return copy.Draw(device, file.Data(), opaque, transparent, file.useMaterials);
  }

  // Makes `copy` the device copy of `mesh`, or releases it when the mesh is empty.
  static void RestoreMeshCopy(RenderDevice& device, const CMeshFile& mesh, DeviceMesh& copy);

  CMeshFile file;
  DeviceMesh copy;
};

// The name every holder carries.
inline constexpr const char* kMeshHolderName = "CD3DFile_Mesh";

extern std::array<std::unique_ptr<MeshHolder>, kMeshCount> g_Meshes;
extern std::unique_ptr<MeshHolder> g_SkyMesh;
// The device copy of the land's drawing mesh (g_LoadedLand.mesh of the land loader).
extern DeviceMesh g_LandDeviceMesh;
// The HUD pictures as textures; none while the device objects are invalid.
extern std::array<TextureId, kHudTextureCount> g_HudTextures;
// The pictures' sizes in pixels, kept with the textures for the sprite drawing.
struct HudImageSize {
  int width = 0;
  int height = 0;
};
extern std::array<HudImageSize, kHudTextureCount> g_HudTextureSizes;
// HUD picture `index` as a sprite texture (none outside the table or while the textures are released).
SpriteTexture HudSpriteTexture(int index);
// Room for 100 coloured line vertices, used by the line drawing.
inline constexpr int kLineVertexCount = 100;
extern BufferId g_LineVertexBuffer;
// Light 0 as last set.
extern Light g_Light;
// The ambient light of the lit scene; passes that change it (lines, sky) set it back to this.
inline constexpr std::uint32_t kSceneAmbient = 0x000F0F0F;

// Makes the 35 mesh holders and the sky holder (empty, their pictures to be held through `pictures`),
// and empties the HUD texture slots.
void CreateMeshHolders(PictureBudget& pictures);
// Deletes every holder (the final clean-up); their device copies must be released first.
void DeleteMeshHolders();

// Loads the sky and then the 35 meshes from `folder`, in table order. False at the first file that does
// not load, with the file and the reason in `error`.
bool LoadSceneMeshes(const std::filesystem::path& folder, std::string& error);
// Releases the 22 HUD textures, then loads the 22 pictures from `folder` in table order. False at the
// first picture that does not load, with the reason in `error`.
bool LoadHudTextures(RenderDevice& device, const std::filesystem::path& folder, std::string& error);
void ReleaseHudTextures(RenderDevice& device);
