// CMeshFile: one mesh loaded from a DirectX X file, with its materials and texture images, kept as CPU
// data for the drawing (which makes its device copy), the land collision mesh and the ray test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/mesh_data.h"

#include "platform/media/picture_budget.h"

class MediaLookup;

class CMeshFile {
 public:
  // Decoded bytes of pictures a load may take when its caller sets no share of its own.
  static constexpr std::size_t kAnyPictureBytes = SIZE_MAX;

  // The mesh's pictures are held through `pictures`, which must outlive them.
  CMeshFile(std::string name, PictureBudget& pictures) : name_(std::move(name)), pictures_(&pictures) {}
  virtual ~CMeshFile() { Destroy(); }
  CMeshFile(const CMeshFile&) = delete;
  CMeshFile& operator=(const CMeshFile&) = delete;

  // Loads `fileName`, found through LocateMediaFile in `folder`; the textures it names are looked up in
  // the folder of the file found. On failure `error` says why and what was loaded before stays.
  // A texture that is missing or unreadable only leaves its material untextured (see Warnings()).
  // `replaces` names a mesh that this one takes the place of once loaded (the land before): its
  // pictures, like those this mesh held before, do not count against the load. `mayDecode` is the
  // caller's share: the load takes no more decoded bytes of pictures than it, besides the budget's bound.
  bool Load(const std::filesystem::path& folder, std::string_view fileName, std::string& error,
            const CMeshFile* replaces = nullptr, std::size_t mayDecode = kAnyPictureBytes);

  // The same for file contents already in memory; textures are looked up in `textureFolder`, through
  // `lookup` when given (else a lookup of this load's own). Each texture name is looked up and each
  // picture read once per load: names of one file (by path, or by device and inode for links) share
  // one image. The headers of all the pictures are read first: a load whose pictures claim more than
  // it may take (its share, and what keeps the pictures the budget holds within its limit) fails
  // before any is decoded, with an error that names the bound. Then every picture is charged its size
  // from its header before it is decoded, and stays charged for the rest of the load whether it
  // decodes or not, so that the bound holds also for files that change during the load.
  bool LoadFromMemory(std::span<const std::uint8_t> bytes, const std::filesystem::path& textureFolder,
                      std::string& error, MediaLookup* lookup = nullptr, const CMeshFile* replaces = nullptr,
                      std::size_t mayDecode = kAnyPictureBytes);

  // Releases everything but the holder.
  void Destroy();

  const std::string& Name() const { return name_; }
  bool Loaded() const { return !data_.Empty(); }
  const MeshData& Data() const { return data_; }
  // The drawing may change material colours before a draw; the land loader clears emissive colours.
  std::vector<MeshMaterial>& Materials() { return data_.materials; }
  // The subsets a draw goes through, in order: with materials, the opaque pass takes those whose diffuse
  // alpha is at least 1 and the transparent pass those whose alpha is not exactly 1; without materials
  // the opaque pass takes every subset and there is no transparent pass.
  std::vector<std::uint32_t> DrawOrder(bool opaque, bool transparent) const;
  // What went wrong with textures during the last load.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // The bytes of the distinct pictures the materials hold.
  std::size_t PictureBytes() const;
  // RGBA bytes of the pictures the last load gave to the decoder, by their headers: also those that
  // failed to decode, and those of a load that failed (none when its headers refused it).
  std::size_t DecodedPictureBytes() const { return decodedPictureBytes_; }

  // 1 (the default): set each subset's material and texture before drawing it.
  bool useMaterials = true;

 private:
  std::string name_;
  PictureBudget* pictures_;
  MeshData data_;
  std::vector<std::string> warnings_;
  std::size_t decodedPictureBytes_ = 0;
};

// Reads and builds a mesh from X-file bytes without touching textures: what CMeshFile::Load does before
// it loads the images. False with `error` for a malformed file, one without faces, or one whose frame
// transforms take a vertex or normal beyond the range of 32-bit floats.
bool BuildMeshFromXFile(std::span<const std::uint8_t> bytes, MeshData& data, std::string& error);
