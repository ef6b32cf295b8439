// The device copy of a loaded mesh: its vertex and index buffers and one texture per material, made at
// restoration and released at invalidation, and the subset-by-subset drawing with the materials as the
// mesh data holds them at the moment of the draw (the drawing code recolours them between draws).
#pragma once

#include "base/matrix4.h"
#include "platform/media/mesh_data.h"
#include "platform/render/render_device.h"

#include <span>
#include <vector>

// The render material of a loaded material.
Material ToRenderMaterial(const MeshMaterial& material);

class DeviceMesh {
 public:
  // False (and nothing held) for an empty mesh or when the device refuses the buffers. A texture the
  // device refuses leaves its material untextured.
  bool Attach(RenderDevice& device, const MeshData& data);
  void Detach(RenderDevice& device);
  bool Attached() const { return static_cast<bool>(vertices_); }

  // Opaque pass: with materials, the subsets whose diffuse alpha is at least 1 (without materials,
  // every subset as it is). Transparent pass, only with materials: the subsets whose alpha is not 1.
  // False without device buffers.
  bool Draw(RenderDevice& device, const MeshData& data, bool opaque, bool transparent, bool useMaterials = true) const;
  // Whether DrawCopies draws as Draw would copy after copy: one subset, opaque.
  static bool DrawsAsCopies(const MeshData& data);
  // Copies of a mesh of one opaque subset, each taken through its own matrix here and then through the
  // device's world transform: one draw for all of them, the triangles in the order of the copies.
  // `vertices` is scratch room kept by the caller. False without device buffers or for another mesh.
  bool DrawCopies(RenderDevice& device, const MeshData& data, std::span<const Matrix4> transforms,
                  std::vector<MeshVertex>& vertices, bool useMaterials = true) const;

 private:
  void DrawSubset(RenderDevice& device, const MeshData& data, const MeshSubset& subset, bool useMaterials) const;

  BufferId vertices_;
  BufferId indices_;
  std::vector<TextureId> textures_;  // per material
};
