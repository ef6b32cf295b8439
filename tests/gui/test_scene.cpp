/*
 * Builds the window tests' scene: cube meshes with a checker texture, the camera matrices taken
 * from TestSceneLayout, and TestScene, which puts both meshes on a device and draws them. Create
 * comes first, then SetUpDevice, then Draw once per frame. Release undoes Create. Create builds
 * the cube only while main_ is empty, so a mesh given through SetMainMesh survives every later
 * Create.
 */
#include "tests/gui/test_scene.h"

#include "app/scene/scene_states.h"
#include "base/view_transforms.h"
#include "platform/render/render_matrix.h"

namespace {

// The outward normal of one cube face, plus the two in-plane directions that the texture's right
// and up follow.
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

MeshData MakeCube(float halfSize, const MeshMaterial& material) {
  MeshData mesh;
  const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // (right, up) of TL, TR, BR, BL
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Face& face : kFaces) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
      MeshVertex v;
      const float s = signs[corner][0], t = signs[corner][1];
      for (int axis = 0; axis < 3; ++axis) {
        // Each corner is pushed out along the normal, then moved along right and up by the
        // corner's signs. Example: the front face's top-left corner (s = -1, t = 1) lands at (-1,
        // 1, -1) × halfSize.
        v.position[axis] = (face.normal[axis] + s * face.right[axis] + t * face.up[axis]) * halfSize;
        v.normal[axis] = face.normal[axis];
      }
      v.texCoord = {uvs[corner][0], uvs[corner][1]};
      mesh.vertices.push_back(v);
    }
    // Two triangles per face, (0,1,2) and (0,2,3), offset by the face's first vertex. Six faces
    // give 24 vertices and 36 indices.
    for (std::uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + index);
  }
  mesh.materials.push_back(material);
  // One subset covers all the triangles with the single material.
  mesh.subsets.push_back({0, 0, static_cast<std::uint32_t>(mesh.TriangleCount())});
  mesh.hasNormals = true;
  mesh.hasTexCoords = true;
  return mesh;
}

Image MakeCheckerTexture(int size) {
  Image image;
  image.width = size;
  image.height = size;
  image.rgba.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A pixel is white when its column and row fall on the same side of the middle. With size
      // 64, (10, 10) is white and (10, 40) is grey.
      const bool white = (x < size / 2) == (y < size / 2);
      const std::uint8_t value = white ? 255 : 128;
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = value;
      p[3] = 255;
    }
  }
  return image;
}

MeshMaterial CheckeredMaterial(float r, float g, float b) {
  MeshMaterial material;
  material.diffuse = {r, g, b, 1.0f};
  material.ambient = material.diffuse;
  material.specular = {0.0f, 0.0f, 0.0f, 1.0f};
  material.emissive = {0.0f, 0.0f, 0.0f, 1.0f};
  material.texture = std::make_shared<const Image>(MakeCheckerTexture(64));
  return material;
}

RenderMatrix TestSceneView() {
  const auto v = [](const float p[3]) { return Vector3(p[0], p[1], p[2]); };
  return ToRenderMatrix(LookAtLH(v(TestSceneLayout::kEye), v(TestSceneLayout::kAt), v(TestSceneLayout::kUp)));
}

RenderMatrix TestSceneProjection(int width, int height) {
  // A zero height would divide by zero, so the aspect falls back to 1.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  return ToRenderMatrix(PerspectiveFovLH(TestSceneLayout::kFieldOfView, aspect, TestSceneLayout::kNear, TestSceneLayout::kFar));
}

bool TestScene::Create(RenderDevice& device) {
  const float grey = TestSceneLayout::kFrontGrey;
  if (main_.Empty()) main_ = MakeCube(TestSceneLayout::kHalfSize, CheckeredMaterial(grey, grey, grey));
  const float* red = TestSceneLayout::kBackRed;
  // The red cube is rebuilt on every Create, unlike main_.
  back_ = MakeCube(TestSceneLayout::kBackHalfSize, CheckeredMaterial(red[0], red[1], red[2]));
  // When either attach fails, both meshes are detached, including one that had already succeeded.
  if (!mainDevice_.Attach(device, main_) || !backDevice_.Attach(device, back_)) {
    Release(device);
    return false;
  }
  return true;
}

void TestScene::Release(RenderDevice& device) {
  mainDevice_.Detach(device);
  backDevice_.Detach(device);
}

void TestScene::SetUpDevice(RenderDevice& device) const {
  SetSceneStates(device, Tint{});
  device.SetFlag(RenderFlag::DepthWrite, true);
  // The faces are wound clockwise seen from outside, so culling counter-clockwise triangles drops
  // the far sides.
  device.SetCullMode(CullMode::CounterClockwise);
  device.SetTransform(TransformKind::World, RenderMatrix{});
  device.SetTransform(TransformKind::View, TestSceneView());
  device.SetTransform(TransformKind::Projection, TestSceneProjection(device.Width(), device.Height()));
}

void TestScene::Draw(RenderDevice& device, float angle) const {
  device.SetViewport({0, 0, device.Width(), device.Height(), 0.0f, 1.0f});
  device.Clear(kClearTarget | kClearDepth, 0x00000000, 1.0f);
  // When BeginScene fails the frame is left cleared, and EndScene is not called.
  if (!device.BeginScene()) return;
  device.SetTransform(TransformKind::World, ToRenderMatrix(Matrix4().RotateY(angle)));
  mainDevice_.Draw(device, main_, true, true);
  const float* p = TestSceneLayout::kBackPosition;
  // The world transform is replaced here, so the rotation applies only to the big mesh.
  device.SetTransform(TransformKind::World, ToRenderMatrix(Matrix4::Translation(Vector3(p[0], p[1], p[2]))));
  backDevice_.Draw(device, back_, true, true);
  device.EndScene();
}

void TransformPoint(const RenderMatrix& m, const float point[3], float out[4]) {
  for (int column = 0; column < 4; ++column) {
    // Treats the point as a row vector (x, y, z, 1) times m, with row 3 adding the translation.
    // Under an identity matrix, the point comes back with w = 1.
    out[column] = point[0] * m.At(0, column) + point[1] * m.At(1, column) + point[2] * m.At(2, column) +
                  m.At(3, column);
  }
}
