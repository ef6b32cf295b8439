/*
 * Builds the test scene's meshes and checker texture on the CPU, uploads them to device buffers,
 * sets the render states and draws each frame. Create builds the big cube (or the mesh given to
 * SetMainMesh) and the small red cube, then uploads both through Upload. SetUpDevice must run
 * after every creation or reset, because the projection depends on the back buffer size. Draw only
 * sets a world transform per mesh on top of those states. Release frees both meshes through Free.
 */
#include "app/test_scene.h"

#include "platform/view_matrices.h"

namespace {

// Each face has an outward normal and two in-face axes, so a corner is (normal + s*right + t*up) *
// halfSize with s and t each ±1.
struct Face {
  float normal[3];
  float right[3];
  float up[3];
};

// Seen from outside each face, right x up points into the cube, so top-left, top-right, bottom-right
// runs clockwise on screen.
constexpr Face kFaces[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
};

}  // namespace

SceneMesh MakeCube(float halfSize, const Material& material, const RgbaImage& texture) {
  SceneMesh mesh;
  // The corner order TL, TR, BR, BL, paired with these uvs, puts texture (0,0) at the face's
  // top-left.
  const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // (right, up) of TL, TR, BR, BL
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Face& face : kFaces) {
    // Each face adds 4 vertices, so its indices are offset by 4 per earlier face: the third face's
    // base is 8, giving 8,9,10,8,10,11.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
      MeshVertex v{};
      const float s = signs[corner][0], t = signs[corner][1];
      // Worked case: front face, TL corner (s=-1, t=1), halfSize 1 gives x = -1, y = 1, z = -1.
      v.x = (face.normal[0] + s * face.right[0] + t * face.up[0]) * halfSize;
      v.y = (face.normal[1] + s * face.right[1] + t * face.up[1]) * halfSize;
      v.z = (face.normal[2] + s * face.right[2] + t * face.up[2]) * halfSize;
      v.nx = face.normal[0];
      v.ny = face.normal[1];
      v.nz = face.normal[2];
      v.u = uvs[corner][0];
      v.v = uvs[corner][1];
      mesh.vertices.push_back(v);
    }
    // The two triangles TL-TR-BR and TL-BR-BL share the diagonal and keep the face's clockwise
    // winding.
    for (std::uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + index);
  }
  // A single subset spans all 36 indices (6 faces × 6).
  SceneMesh::Subset subset;
  subset.firstIndex = 0;
  subset.indexCount = static_cast<int>(mesh.indices.size());
  subset.material = material;
  subset.texture = texture;
  mesh.subsets.push_back(std::move(subset));
  return mesh;
}

RgbaImage MakeCheckerTexture(int size) {
  RgbaImage image;
  image.width = size;
  image.height = size;
  // The image holds 4 bytes per pixel (RGBA), so size 64 needs 16384 bytes.
  image.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A pixel is white when x and y fall in the same half. With size 64, (10,10) is white and
      // (40,10) is grey. size/2 rounds down, so size 5 splits at 2.
      const bool white = (x < size / 2) == (y < size / 2);
      const std::uint8_t value = white ? 255 : 128;
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = value;
      p[3] = 255;
    }
  }
  return image;
}

RenderMatrix TestSceneView() {
  return LookAtMatrix(TestSceneLayout::kEye, TestSceneLayout::kAt, TestSceneLayout::kUp);
}

RenderMatrix TestSceneProjection(int width, int height) {
  // A zero height falls back to aspect 1 rather than dividing by zero.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  return PerspectiveMatrix(TestSceneLayout::kFieldOfView, aspect, TestSceneLayout::kNear, TestSceneLayout::kFar);
}

bool TestScene::Upload(RenderDevice& device, const SceneMesh& mesh, DeviceMesh& out) {
  out.vertices = device.CreateVertexBuffer(VertexFormat::Mesh, static_cast<int>(mesh.vertices.size()));
  out.indices = device.CreateIndexBuffer(static_cast<int>(mesh.indices.size()));
  // Any failed creation or write frees whatever was made and reports false.
  if (!out.vertices || !out.indices ||
      !device.WriteBuffer(out.vertices, 0, mesh.vertices.data(), static_cast<int>(mesh.vertices.size())) ||
      !device.WriteBuffer(out.indices, 0, mesh.indices.data(), static_cast<int>(mesh.indices.size()))) {
    Free(device, out);
    return false;
  }
  // The subsets are copied so that out.textures stays index-aligned with them; DrawMesh relies on
  // textures[i] matching subsets[i].
  out.subsets = mesh.subsets;
  for (const SceneMesh::Subset& subset : mesh.subsets) {
    // A texture that does not upload leaves its subset untextured.
    out.textures.push_back(subset.texture.width > 0 ? device.CreateTexture(subset.texture) : TextureId{});
  }
  // The copies drop their CPU pixels, because the device textures in out.textures now carry them.
  for (SceneMesh::Subset& subset : out.subsets) subset.texture = {};
  return true;
}

void TestScene::Free(RenderDevice& device, DeviceMesh& mesh) {
  if (mesh.vertices) device.ReleaseBuffer(mesh.vertices);
  if (mesh.indices) device.ReleaseBuffer(mesh.indices);
  for (TextureId texture : mesh.textures) {
    if (texture) device.ReleaseTexture(texture);
  }
  mesh = {};
}

bool TestScene::Create(RenderDevice& device) {
  // One 64×64 checker texture serves both cubes.
  const RgbaImage checker = MakeCheckerTexture(64);
  const float grey = TestSceneLayout::kFrontGrey;
  // An empty mainSource_ (no SetMainMesh call) selects the grey cube.
  const SceneMesh main = mainSource_.vertices.empty() ? MakeCube(TestSceneLayout::kHalfSize,
                                                                 MakeMaterial(grey, grey, grey, 1.0f), checker)
                                                      : mainSource_;
  const float* red = TestSceneLayout::kBackRed;
  const SceneMesh back = MakeCube(TestSceneLayout::kBackHalfSize, MakeMaterial(red[0], red[1], red[2], 1.0f), checker);
  // If main fails, back is never attempted. Release then frees main_ in the case where only back
  // failed.
  if (!Upload(device, main, main_) || !Upload(device, back, back_)) {
    Release(device);
    return false;
  }
  return true;
}

void TestScene::Release(RenderDevice& device) {
  Free(device, main_);
  Free(device, back_);
}

void TestScene::SetUpDevice(RenderDevice& device) const {
  TextureStage stage;
  // Modulate multiplies the texel by the lit vertex colour.
  stage.op = TextureOp::Modulate;
  stage.minFilter = TextureFilter::Linear;
  stage.magFilter = TextureFilter::Linear;
  device.SetTextureStage(stage);
  device.SetFlag(RenderFlag::Specular, false);
  device.SetFlag(RenderFlag::DepthTest, true);
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetFlag(RenderFlag::AlphaBlend, false);
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetFlag(RenderFlag::NormalizeNormals, true);
  // Counter-clockwise faces are culled, which keeps the clockwise-wound outer faces that MakeCube
  // builds.
  device.SetCullMode(CullMode::CounterClockwise);
  device.SetAmbient(TestSceneLayout::kAmbient);
  // The identity world transform is a start value; Draw replaces it for each mesh.
  device.SetTransform(TransformKind::World, RenderMatrix{});
  device.SetTransform(TransformKind::View, TestSceneView());
  // The projection reads the current back buffer size, so it must be set again after a reset.
  device.SetTransform(TransformKind::Projection, TestSceneProjection(device.Width(), device.Height()));
  const float* d = TestSceneLayout::kLightDirection;
  Light light = MakeLight(LightType::Directional, d[0], d[1], d[2]);
  light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.specular = {0.7f, 0.7f, 0.7f, 0.3f};
  const float a = TestSceneLayout::kLightAmbient;
  light.ambient = {a, a, a, 1.0f};
  device.SetLight(0, light);
  device.EnableLight(0, true);
}

void TestScene::DrawMesh(RenderDevice& device, const DeviceMesh& mesh) {
  for (std::size_t i = 0; i < mesh.subsets.size(); ++i) {
    device.SetMaterial(mesh.subsets[i].material);
    // An empty TextureId in this slot leaves the subset untextured.
    device.SetTexture(mesh.textures[i]);
    // The primitive count is indexCount / 3, so a cube's 36 indices give 12 triangles.
    device.DrawIndexedPrimitive(PrimitiveType::TriangleList, mesh.vertices, mesh.indices, mesh.subsets[i].firstIndex,
                                mesh.subsets[i].indexCount / 3);
  }
}

void TestScene::Draw(RenderDevice& device, float angle) const {
  device.SetViewport({0, 0, device.Width(), device.Height(), 0.0f, 1.0f});
  // The target is cleared to black and the depth buffer to 1.0, the far plane.
  device.Clear(kClearTarget | kClearDepth, 0x00000000, 1.0f);
  // A failed BeginScene skips the frame without calling EndScene.
  if (!device.BeginScene()) return;
  device.SetTransform(TransformKind::World, RotationYMatrix(angle));
  DrawMesh(device, main_);
  const float* p = TestSceneLayout::kBackPosition;
  // The red cube is translated to kBackPosition and is not rotated.
  device.SetTransform(TransformKind::World, TranslationMatrix(p[0], p[1], p[2]));
  DrawMesh(device, back_);
  device.EndScene();
}
