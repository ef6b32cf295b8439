/*
 * Uploads a loaded mesh to a RenderDevice and draws it. Attach copies the vertices and indices
 * into device buffers and makes one device texture per distinct image pointer. Detach releases
 * them and can be called any number of times. Draw issues one indexed draw per subset in an opaque
 * pass and a transparent pass, and before each draw it sets the material from the mesh data as it
 * is at that moment. DrawCopies handles a mesh with one opaque subset: it transforms every copy on
 * the CPU into the caller's scratch vector and sends all of them in one draw from memory.
 */
#include "platform/render/device_mesh.h"

#include <map>
#include <set>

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
  // Anything held from an earlier Attach is released first, so attaching again never leaks buffers
  // or textures.
  Detach(device);
  if (data.Empty() || data.vertices.empty()) return false;
  const int vertexCount = static_cast<int>(data.vertices.size());
  const int indexCount = static_cast<int>(data.indices.size());
  vertices_ = device.CreateVertexBuffer(VertexFormat::Mesh, vertexCount);
  indices_ = device.CreateIndexBuffer(indexCount);
  // On any failure the half-made buffers are released, so a false result leaves nothing held.
  if (!vertices_ || !indices_ || !device.WriteBuffer(vertices_, 0, data.vertices.data(), vertexCount) ||
      !device.WriteBuffer(indices_, 0, data.indices.data(), indexCount)) {
    Detach(device);
    return false;
  }
  // Materials that share a picture share its device texture.
  std::map<const Image*, TextureId> made;
  for (const MeshMaterial& material : data.materials) {
    TextureId texture{};
    if (material.texture && !material.texture->Empty()) {
      // try_emplace adds a key only the first time a picture is seen. Later materials with the
      // same picture take the same id, even if that id is empty because the device refused the
      // texture.
      const auto [found, added] = made.try_emplace(material.texture.get());
      if (added) found->second = device.CreateTexture(*material.texture);
      texture = found->second;
    }
    // textures_ keeps one entry per material, in material order, and an untextured material gets
    // an empty id.
    textures_.push_back(texture);
  }
  return true;
}

void DeviceMesh::Detach(RenderDevice& device) {
  if (vertices_) device.ReleaseBuffer(vertices_);
  if (indices_) device.ReleaseBuffer(indices_);
  // Several materials can hold the same texture id, so the set makes sure each id is released only
  // once.
  std::set<std::uint32_t> released;
  for (TextureId texture : textures_) {
    if (texture && released.insert(texture.value).second) device.ReleaseTexture(texture);
  }
  vertices_ = {};
  indices_ = {};
  textures_.clear();
}

void DeviceMesh::DrawSubset(RenderDevice& device, const MeshData& data, const MeshSubset& subset,
                            bool useMaterials) const {
  // A subset whose material index is out of range keeps whatever material and texture the previous
  // draw left on the device.
  if (useMaterials && subset.material < data.materials.size()) {
    device.SetMaterial(ToRenderMaterial(data.materials[subset.material]));
    device.SetTexture(subset.material < textures_.size() ? textures_[subset.material] : TextureId{});
  }
  // Triangle lists use three indices per face, so faceStart 5 begins at index 15 and faceCount is
  // the primitive count.
  device.DrawIndexedPrimitive(PrimitiveType::TriangleList, vertices_, indices_, static_cast<int>(subset.faceStart * 3),
                              static_cast<int>(subset.faceCount));
}

bool DeviceMesh::Draw(RenderDevice& device, const MeshData& data, bool opaque, bool transparent,
                      bool useMaterials) const {
  if (!vertices_) return false;
  auto alpha = [&](const MeshSubset& subset) {
    // A subset with no valid material counts as opaque (alpha 1).
    return subset.material < data.materials.size() ? data.materials[subset.material].diffuse[3] : 1.0f;
  };
  if (opaque) {
    for (const MeshSubset& subset : data.subsets) {
      // Without materials every subset is drawn here as it is, and the transparent pass below is
      // skipped.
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

bool DeviceMesh::DrawsAsCopies(const MeshData& data) {
  if (data.subsets.size() != 1) return false;
  const std::uint32_t material = data.subsets[0].material;
  // An out-of-range material counts as opaque, as it does in Draw.
  return material >= data.materials.size() || data.materials[material].diffuse[3] >= 1.0f;
}

bool DeviceMesh::DrawCopies(RenderDevice& device, const MeshData& data, std::span<const Matrix4> transforms,
                            std::vector<MeshVertex>& vertices, bool useMaterials) const {
  if (!vertices_ || !DrawsAsCopies(data)) return false;
  const MeshSubset& subset = data.subsets[0];
  const std::size_t first = static_cast<std::size_t>(subset.faceStart) * 3;
  const std::size_t count = static_cast<std::size_t>(subset.faceCount) * 3;
  // The check is written as count > size - first so the sum cannot overflow. With 30 indices,
  // faceStart 8 and faceCount 3, first is 24 and count is 9, which is more than 6, so the call
  // returns false.
  if (first > data.indices.size() || count > data.indices.size() - first || count == 0) return false;
  // The caller's vector is cleared first, so its capacity is reused from call to call.
  vertices.clear();
  for (const Matrix4& m : transforms) {
    // Normals go through the 3x3 part that Matrix3::FromMatrix4 takes from the copy's matrix, and
    // positions go through the full matrix with TransformCoord.
    const Matrix3 turn = Matrix3::FromMatrix4(m);
    for (std::size_t i = first; i < first + count; ++i) {
      const std::uint32_t index = data.indices[i];
      // A bad index stops the call before anything is drawn. The scratch vector may be left partly
      // filled.
      if (index >= data.vertices.size()) return false;
      const MeshVertex& v = data.vertices[index];
      const Vector3 p = Vector3(v.position[0], v.position[1], v.position[2]).TransformCoord(m);
      const Vector3 n = Vector3(v.normal[0], v.normal[1], v.normal[2]).TransformByMatrix3(turn);
      vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, v.texCoord});
    }
  }
  if (useMaterials && subset.material < data.materials.size()) {
    device.SetMaterial(ToRenderMaterial(data.materials[subset.material]));
    device.SetTexture(subset.material < textures_.size() ? textures_[subset.material] : TextureId{});
  }
  // Each triangle is three vertices, so 2 copies of 4 triangles give 24 vertices, which is a
  // primitive count of 8.
  device.DrawPrimitiveFromMemory(PrimitiveType::TriangleList, VertexFormat::Mesh, vertices.data(),
                                 static_cast<int>(vertices.size() / 3));
  return true;
}
