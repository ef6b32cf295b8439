// The scene the program shows until the simulator's own drawing takes over: a lit, textured mesh
// (a checkered cube) with a smaller red one behind it, seen from a fixed camera under the light the
// simulator uses. Its numbers are public so that tests can compute what each pixel must show.
#pragma once

#include "platform/render_device.h"

#include <cstdint>
#include <vector>

// A mesh on the CPU side: vertices, triangle-list indices and one subset per material.
struct SceneMesh {
  struct Subset {
    int firstIndex = 0;
    int indexCount = 0;
    Material material;
    RgbaImage texture;  // empty: untextured
  };
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Subset> subsets;
};

// A cube of the given half size around the origin, one subset, faces wound clockwise seen from
// outside, each face's texture upright when seen from outside with +y (or +z for the top and bottom)
// up.
SceneMesh MakeCube(float halfSize, const Material& material, const RgbaImage& texture);

// A square texture in four quadrants: top-left and bottom-right white, the others grey 128.
RgbaImage MakeCheckerTexture(int size);

struct TestSceneLayout {
  static constexpr float kEye[3] = {0.0f, 2.5f, -5.0f};
  static constexpr float kAt[3] = {0.0f, 0.0f, 0.0f};
  static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
  static constexpr float kFieldOfView = 0.785398163f;  // 45 degrees
  static constexpr float kNear = 1.0f;
  static constexpr float kFar = 100.0f;
  static constexpr float kLightDirection[3] = {0.0f, -1.0f, -0.5f};
  static constexpr std::uint32_t kAmbient = 0x000F0F0F;
  static constexpr float kLightAmbient = 0.3f;
  static constexpr float kFrontGrey = 0.6f;           // the big cube's diffuse and ambient
  static constexpr float kHalfSize = 1.0f;
  static constexpr float kBackRed[3] = {0.9f, 0.1f, 0.1f};
  static constexpr float kBackHalfSize = 0.5f;
  static constexpr float kBackPosition[3] = {1.0f, 0.5f, 2.5f};
};

// Builds the view and projection for a back buffer size.
RenderMatrix TestSceneView();
RenderMatrix TestSceneProjection(int width, int height);

class TestScene {
 public:
  // Device objects: the meshes' buffers and textures.
  bool Create(RenderDevice& device);
  void Release(RenderDevice& device);
  // The render states, light and camera, after every creation or reset.
  void SetUpDevice(RenderDevice& device) const;
  // Clears and draws one frame with the big cube turned by angle (radians) about y. The red cube is
  // drawn after the big one, so only the depth test keeps it behind.
  void Draw(RenderDevice& device, float angle) const;
  // Replaces the big cube's mesh (for a mesh loaded from a file); takes effect at the next Create.
  void SetMainMesh(SceneMesh mesh) { mainSource_ = std::move(mesh); }

 private:
  struct DeviceMesh {
    BufferId vertices;
    BufferId indices;
    std::vector<SceneMesh::Subset> subsets;
    std::vector<TextureId> textures;
  };
  static bool Upload(RenderDevice& device, const SceneMesh& mesh, DeviceMesh& out);
  static void Free(RenderDevice& device, DeviceMesh& mesh);
  static void DrawMesh(RenderDevice& device, const DeviceMesh& mesh);

  SceneMesh mainSource_;
  DeviceMesh main_;
  DeviceMesh back_;
};
