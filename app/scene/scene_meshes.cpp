/*
 * Holds the scene's mesh holders, HUD textures with their sizes, the line vertex buffer and the
 * light as globals, and loads them. CreateMeshHolders must run before LoadSceneMeshes, since a
 * null holder fails the load. LoadHudTextures releases the textures held, then fills the texture
 * and size tables slot by slot for HudSpriteTexture to read. Each loader stops at the first
 * failure, naming the file and the reason in `error`.
 */
#include "app/scene/scene_meshes.h"

#include "assets/resource_names.h"
#include "platform/media/image_loader.h"

std::array<std::unique_ptr<MeshHolder>, kMeshCount> g_Meshes;
std::unique_ptr<MeshHolder> g_SkyMesh;
DeviceMesh g_LandDeviceMesh;
std::array<TextureId, kHudTextureCount> g_HudTextures{};
std::array<HudImageSize, kHudTextureCount> g_HudTextureSizes{};
BufferId g_LineVertexBuffer;
Light g_Light;

// These checks keep the name tables and the index enums the same length, so every loop index is
// valid in both.
static_assert(assets::kMeshFileNames.size() == kMeshCount);
static_assert(assets::kHudTextureFileNames.size() == kHudTextureCount);

void MeshHolder::RestoreMeshCopy(RenderDevice& device, const CMeshFile& mesh, DeviceMesh& copy) {
  if (mesh.Loaded()) {
    copy.Attach(device, mesh.Data());  // a refused buffer leaves the mesh undrawn
  } else {
    copy.Detach(device);
  }
}

void CreateMeshHolders(PictureBudget& pictures) {
  // Each call makes fresh, empty holders, replacing any held before.
  for (auto& holder : g_Meshes) holder = std::make_unique<MeshHolder>(kMeshHolderName, pictures);
  g_SkyMesh = std::make_unique<MeshHolder>(kMeshHolderName, pictures);
  g_HudTextures.fill(TextureId{});
}

void DeleteMeshHolders() {
  for (auto& holder : g_Meshes) holder.reset();
  g_SkyMesh.reset();
}

namespace {

bool LoadInto(MeshHolder* holder, const std::filesystem::path& folder, std::string_view name,
              std::string& error) {
  if (holder == nullptr) {
    error = std::string(name) + ": no mesh holder";
    return false;
  }
  std::string reason;
  if (!holder->Load(folder, name, reason)) {
    error = std::string(name) + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool LoadSceneMeshes(const std::filesystem::path& folder, std::string& error) {
  // The sky loads first, so a failure there leaves all 35 table meshes unloaded.
  if (!LoadInto(g_SkyMesh.get(), folder, assets::kSkyMeshFileName, error)) return false;
  for (int i = 0; i < kMeshCount; ++i) {
    if (!LoadInto(g_Meshes[i].get(), folder, assets::kMeshFileNames[i], error)) return false;
  }
  return true;
}

void ReleaseHudTextures(RenderDevice& device) {
  for (TextureId& texture : g_HudTextures) {
    if (texture) device.ReleaseTexture(texture);
    // The slot is emptied whether or not it held a texture, so a second call releases nothing
    // twice.
    texture = TextureId{};
  }
  g_HudTextureSizes.fill(HudImageSize{});
}

bool LoadHudTextures(RenderDevice& device, const std::filesystem::path& folder, std::string& error) {
  ReleaseHudTextures(device);
  for (int i = 0; i < kHudTextureCount; ++i) {
    const std::string_view name = assets::kHudTextureFileNames[i];
    Image image;
    std::string reason;
    if (!LoadImageFile(folder / name, image, reason)) {
      error = std::string(name) + ": " + reason;
      return false;
    }
    g_HudTextures[i] = device.CreateTexture(image);
    // The size is stored even when creation fails, but HudSpriteTexture checks the texture first
    // and does not hand out such a size.
    g_HudTextureSizes[i] = {image.width, image.height};
    if (!g_HudTextures[i]) {
      error = std::string(name) + ": the device refused the texture";
      return false;
    }
  }
  return true;
}

SpriteTexture HudSpriteTexture(int index) {
  if (index < 0 || index >= kHudTextureCount || !g_HudTextures[index]) return {};
  return {g_HudTextures[index], g_HudTextureSizes[index].width, g_HudTextureSizes[index].height};
}
