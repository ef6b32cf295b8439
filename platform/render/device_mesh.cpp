#include "platform/render/device_mesh.h"

namespace {

RenderColor ToColor(const ColorValue& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

Material ToRenderMaterial(const MeshMaterial& material) {
  Material out;
  out.diffuse = ToColor(material.diffuse);
  out.ambient = ToColor(material.ambient);
  out.specular = ToColor(material.specular);
  out.emissive = ToColor(material.emissive);
  out.power = material.power;
  return out;
}

bool DeviceMesh::Attach(RenderDevice& device, const MeshData& data) {
  Detach(device);
  if (data.Empty() || data.vertices.empty()) return false;
  const int vertexCount = static_cast<int>(data.vertices.size());
  const int indexCount = static_cast<int>(data.indices.size());
  vertices_ = device.CreateVertexBuffer(VertexFormat::Mesh, vertexCount);
  indices_ = device.CreateIndexBuffer(indexCount);
  if (!vertices_ || !indices_ || !device.WriteBuffer(vertices_, 0, data.vertices.data(), vertexCount) ||
      !device.WriteBuffer(indices_, 0, data.indices.data(), indexCount)) {
    Detach(device);
    return false;
  }
  for (const MeshMaterial& material : data.materials) {
    textures_.push_back(material.texture && !material.texture->Empty() ? device.CreateTexture(*material.texture)
                                                                       : TextureId{});
  }
  return true;
}

void DeviceMesh::Detach(RenderDevice& device) {
  if (vertices_) device.ReleaseBuffer(vertices_);
  if (indices_) device.ReleaseBuffer(indices_);
  for (TextureId texture : textures_) {
    if (texture) device.ReleaseTexture(texture);
  }
  vertices_ = {};
  indices_ = {};
  textures_.clear();
}

void DeviceMesh::DrawSubset(RenderDevice& device, const MeshData& data, const MeshSubset& subset,
                            bool useMaterials) const {
  if (useMaterials && subset.material < data.materials.size()) {
    device.SetMaterial(ToRenderMaterial(data.materials[subset.material]));
    device.SetTexture(subset.material < textures_.size() ? textures_[subset.material] : TextureId{});
  }
  device.DrawIndexedPrimitive(PrimitiveType::TriangleList, vertices_, indices_, static_cast<int>(subset.faceStart * 3),
                              static_cast<int>(subset.faceCount));
}

bool DeviceMesh::Draw(RenderDevice& device, const MeshData& data, bool opaque, bool transparent,
                      bool useMaterials) const {
  if (!vertices_) return false;
  auto alpha = [&](const MeshSubset& subset) {
    return subset.material < data.materials.size() ? data.materials[subset.material].diffuse[3] : 1.0f;
  };
  if (opaque) {
    for (const MeshSubset& subset : data.subsets) {
      if (!useMaterials || alpha(subset) >= 1.0f) DrawSubset(device, data, subset, useMaterials);
    }
  }
  if (transparent && useMaterials) {
    for (const MeshSubset& subset : data.subsets) {
      if (alpha(subset) != 1.0f) DrawSubset(device, data, subset, useMaterials);
    }
  }
  return true;
}
