// Loading a CMeshFile: the X file, then the texture images its materials name.
#include "platform/media/mesh_file.h"

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/media/image_loader.h"
#include "platform/media/media_file.h"
#include "platform/media/mesh_builder.h"
#include "platform/media/x_file_reader.h"

bool BuildMeshFromXFile(std::span<const std::uint8_t> bytes, MeshData& data, std::string& error) {
  std::vector<XMesh> meshes;
  if (!ReadXFile(bytes, meshes, error)) return false;
  MeshData built = BuildMeshData(meshes);
  if (built.Empty()) {
    error = "the file holds no faces";
    return false;
  }
  // Each transform in the file is finite, but their product over nested frames need not keep a vertex so.
  const auto finite = [](const std::array<float, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
  };
  for (const MeshVertex& v : built.vertices) {
    if (!finite(v.position) || !finite(v.normal)) {
      error = "the frame transforms take vertices out of range";
      return false;
    }
  }
  data = std::move(built);
  return true;
}

namespace {

// The pictures of one load: each file decoded once, within the load's budget.
class TextureSet {
 public:
  // The picture at `path` (null when it cannot be read or decoded: `warning` says why); false when it
  // would take the load past kMaxMeshTextureBytes.
  bool Get(const std::filesystem::path& path, std::shared_ptr<const Image>& image, std::string& warning) {
    if (const auto found = byPath_.find(path); found != byPath_.end()) {
      image = found->second;
      return true;
    }
    struct stat info {};
    const bool identified = stat(path.c_str(), &info) == 0;
    const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
    if (identified) {
      if (const auto found = byIdentity_.find(identity); found != byIdentity_.end()) {
        image = byPath_[path] = found->second;
        return true;
      }
    }
    image = Decode(path, warning);
    if (bytes_ > kMaxMeshTextureBytes) return false;
    byPath_[path] = image;
    if (identified) byIdentity_[identity] = image;
    return true;
  }

  // RGBA bytes of the pictures given to the decoder so far, by their headers.
  std::size_t DecodedBytes() const { return decoded_; }

 private:
  std::shared_ptr<const Image> Decode(const std::filesystem::path& path, std::string& warning) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxImageFileBytes, bytes, warning)) return nullptr;
    // Refused from the header, before the pixels take memory; the decoded size is counted besides.
    const std::size_t expected = DecodedImageBytes(bytes);
    if (expected > kMaxMeshTextureBytes - bytes_) {
      bytes_ += expected;
      return nullptr;
    }
    decoded_ += expected;
    auto image = std::make_shared<Image>();
    if (!DecodeImage(bytes, *image, warning)) {
      warning = path.filename().string() + ": " + warning;
      return nullptr;
    }
    bytes_ += image->rgba.size();
    return image;
  }

  std::map<std::filesystem::path, std::shared_ptr<const Image>> byPath_;
  std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const Image>> byIdentity_;
  std::size_t bytes_ = 0;  // decoded so far
  std::size_t decoded_ = 0;  // by the headers of the pictures given to the decoder, also those that failed
};

}  // namespace

bool CMeshFile::Load(const std::filesystem::path& folder, std::string_view fileName, std::string& error) {
  const std::optional<std::filesystem::path> path = LocateMediaFile(folder, fileName);
  if (!path) {
    error = "cannot find " + std::string(fileName);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(*path, kMaxXFileBytes, bytes, error)) return false;
  if (!LoadFromMemory(bytes, path->parent_path(), error)) {
    error = path->filename().string() + ": " + error;
    return false;
  }
  return true;
}

bool CMeshFile::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::filesystem::path& textureFolder,
                               std::string& error, MediaLookup* lookup) {
  pictureBytes_ = 0;
  MeshData data;
  if (!BuildMeshFromXFile(bytes, data, error)) return false;
  MediaLookup ownLookup;
  if (lookup == nullptr) lookup = &ownLookup;
  std::vector<std::string> warnings;
  TextureSet textures;
  std::map<std::string, bool> missing;  // names already reported
  for (MeshMaterial& material : data.materials) {
    if (material.textureFile.empty()) continue;
    const std::optional<std::filesystem::path> path = lookup->LocateInFolder(textureFolder, material.textureFile);
    if (!path) {
      if (missing.emplace(material.textureFile, true).second) {
        warnings.push_back("texture " + material.textureFile + " not found");
      }
      continue;
    }
    std::string warning;
    const bool withinBudget = textures.Get(*path, material.texture, warning);
    pictureBytes_ = textures.DecodedBytes();
    if (!withinBudget) {
      error = "the textures need more than " + std::to_string(kMaxMeshTextureBytes >> 20) + " MiB of memory";
      return false;
    }
    if (!warning.empty()) warnings.push_back("texture " + material.textureFile + ": " + warning);
  }
  data_ = std::move(data);
  warnings_ = std::move(warnings);
  return true;
}

std::vector<std::uint32_t> CMeshFile::DrawOrder(bool opaque, bool transparent) const {
  std::vector<std::uint32_t> order;
  const std::size_t count = data_.subsets.size();
  if (opaque) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!useMaterials || data_.materials[data_.subsets[i].material].diffuse[3] >= 1.0f) order.push_back(i);
    }
  }
  if (transparent && useMaterials) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (data_.materials[data_.subsets[i].material].diffuse[3] != 1.0f) order.push_back(i);
    }
  }
  return order;
}

void CMeshFile::Destroy() {
  data_ = MeshData{};
  warnings_.clear();
}
