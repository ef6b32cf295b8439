// Loading a CMeshFile: the X file, then the texture images its materials name.
#include "platform/media/mesh_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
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

using FileIdentity = std::pair<dev_t, ino_t>;

// The device and inode of the file at `path`: two names of one file (links) give the same.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// The pictures of one load: each file decoded once, within what the budget has left for the load and
// what its caller lets it decode.
class TextureSet {
 public:
  TextureSet(PictureBudget& budget, std::size_t replaced, std::size_t mayDecode)
      : budget_(budget),
        available_(std::min(budget.Available(replaced), mayDecode)),
        callerBound_(mayDecode < budget.Available(replaced)) {}

  // What the load may take in all, and whether its caller's share (not the budget) bounds that.
  std::size_t Available() const { return available_; }
  bool CallerBound() const { return callerBound_; }

  // Whether the pictures at `paths` fit the load by the sizes their headers claim, each file counted
  // once. Only the headers are read: a load that cannot take its pictures is refused before any of
  // them takes memory or the time to decode it.
  bool Afford(const std::vector<std::filesystem::path>& paths) const {
    std::set<std::filesystem::path> seenPaths;
    std::set<FileIdentity> seenFiles;
    std::size_t claimed = 0;
    for (const std::filesystem::path& path : paths) {
      if (!seenPaths.insert(path).second) continue;
      if (const auto identity = IdentityOf(path); identity && !seenFiles.insert(*identity).second) continue;
      claimed += DecodedImageFileBytes(path);
      if (claimed > available_) return false;
    }
    return true;
  }

  // The picture at `path` (null when it cannot be read or decoded: `warning` says why); false when it
  // would take the load past what it may take.
  bool Get(const std::filesystem::path& path, std::shared_ptr<const Image>& image, std::string& warning) {
    if (const auto found = byPath_.find(path); found != byPath_.end()) {
      image = found->second;
      return true;
    }
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (identity) {
      if (const auto found = byIdentity_.find(*identity); found != byIdentity_.end()) {
        image = byPath_[path] = found->second;
        return true;
      }
    }
    if (!Decode(path, image, warning)) return false;
    byPath_[path] = image;
    if (identity) byIdentity_[*identity] = image;
    return true;
  }

  // RGBA bytes of the pictures given to the decoder so far, by their headers.
  std::size_t DecodedBytes() const { return decoded_; }

 private:
  // Charges `bytes` to the load; false when they do not fit.
  bool Charge(std::size_t bytes) {
    if (bytes > available_ - spent_) return false;
    spent_ += bytes;
    return true;
  }

  bool Decode(const std::filesystem::path& path, std::shared_ptr<const Image>& held, std::string& warning) {
    held = nullptr;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxImageFileBytes, bytes, warning)) return true;
    // The size the header claims is charged before the pixels take memory (or the time to make them),
    // and stays charged when the picture then fails. The headers were weighed before (Afford); this
    // holds the bound also for a file that changed since.
    const std::size_t expected = DecodedImageBytes(bytes);
    if (!Charge(expected)) return false;
    decoded_ += expected;
    Image image;
    if (!DecodeImage(bytes, image, warning)) {
      warning = path.filename().string() + ": " + warning;
      return true;
    }
    if (image.rgba.size() > expected && !Charge(image.rgba.size() - expected)) return false;
    held = budget_.Hold(std::move(image));
    return true;
  }

  PictureBudget& budget_;
  std::size_t available_;
  bool callerBound_;
  std::size_t spent_ = 0;  // charged so far
  std::map<std::filesystem::path, std::shared_ptr<const Image>> byPath_;
  std::map<FileIdentity, std::shared_ptr<const Image>> byIdentity_;
  std::size_t decoded_ = 0;  // by the headers of the pictures given to the decoder, also those that failed
};

// Why a load's pictures do not fit: the bound that holds them back.
std::string TooManyPictures(const TextureSet& textures, const PictureBudget& budget) {
  const std::size_t available = textures.Available();
  if (textures.CallerBound()) {
    return "the textures need more than the " + std::to_string(available >> 10) +
           " KiB of memory that this load may take";
  }
  if (available >= budget.LoadLimit()) {
    return "the textures need more than " + std::to_string(budget.LoadLimit() >> 20) + " MiB of memory";
  }
  return "the textures need more than the " + std::to_string(available >> 10) +
         " KiB of memory that the pictures loaded already leave";
}

}  // namespace

bool CMeshFile::Load(const std::filesystem::path& folder, std::string_view fileName, std::string& error,
                     const CMeshFile* replaces, std::size_t mayDecode) {
  const std::optional<std::filesystem::path> path = LocateMediaFile(folder, fileName);
  if (!path) {
    error = "cannot find " + std::string(fileName);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(*path, kMaxXFileBytes, bytes, error)) return false;
  if (!LoadFromMemory(bytes, path->parent_path(), error, nullptr, replaces, mayDecode)) {
    error = path->filename().string() + ": " + error;
    return false;
  }
  return true;
}

bool CMeshFile::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::filesystem::path& textureFolder,
                               std::string& error, MediaLookup* lookup, const CMeshFile* replaces,
                               std::size_t mayDecode) {
  decodedPictureBytes_ = 0;
  MeshData data;
  if (!BuildMeshFromXFile(bytes, data, error)) return false;
  MediaLookup ownLookup;
  if (lookup == nullptr) lookup = &ownLookup;
  // This mesh's own pictures and those of the mesh it replaces go when the load succeeds.
  const std::size_t replaced = PictureBytes() + (replaces != nullptr && replaces != this ? replaces->PictureBytes() : 0);
  TextureSet textures(*pictures_, replaced, mayDecode);

  // Every texture name looked up, and every picture weighed by its header, before the first is decoded.
  std::vector<std::optional<std::filesystem::path>> located(data.materials.size());
  std::vector<std::filesystem::path> found;
  for (std::size_t i = 0; i < data.materials.size(); ++i) {
    const std::string& name = data.materials[i].textureFile;
    if (name.empty()) continue;
    located[i] = lookup->LocateInFolder(textureFolder, name);
    if (located[i]) found.push_back(*located[i]);
  }
  if (!textures.Afford(found)) {
    error = TooManyPictures(textures, *pictures_);
    return false;
  }

  std::vector<std::string> warnings;
  std::map<std::string, bool> missing;  // names already reported
  for (std::size_t i = 0; i < data.materials.size(); ++i) {
    MeshMaterial& material = data.materials[i];
    if (material.textureFile.empty()) continue;
    if (!located[i]) {
      if (missing.emplace(material.textureFile, true).second) {
        warnings.push_back("texture " + material.textureFile + " not found");
      }
      continue;
    }
    std::string warning;
    const bool withinBudget = textures.Get(*located[i], material.texture, warning);
    decodedPictureBytes_ = textures.DecodedBytes();
    if (!withinBudget) {
      error = TooManyPictures(textures, *pictures_);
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

std::size_t CMeshFile::PictureBytes() const {
  std::set<const Image*> seen;
  std::size_t bytes = 0;
  for (const MeshMaterial& material : data_.materials) {
    if (material.texture != nullptr && seen.insert(material.texture.get()).second) bytes += material.texture->rgba.size();
  }
  return bytes;
}

void CMeshFile::Destroy() {
  data_ = MeshData{};
  warnings_.clear();
}
