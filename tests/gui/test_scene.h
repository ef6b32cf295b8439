// The scene of the framework's window tests: a lit, textured mesh
// (a checkered cube) with a smaller red one behind it, seen from a fixed camera in the simulator's own
// scene states and light (app/scene/scene_states.h, untinted). Its numbers, and those, are public so
// that tests can compute what each pixel must show.
#pragma once

#include "platform/render/device_mesh.h"
#include "platform/media/mesh_data.h"
#include "platform/render/render_device.h"

#include <cstdint>

// A cube of the given half size around the origin, one material, faces wound clockwise seen from
// outside, each face's texture upright when seen from outside with +y (or +z for the top and bottom)
// up.
MeshData MakeCube(float halfSize, const MeshMaterial& material);

// A square texture in four quadrants: top-left and bottom-right white, the others grey 128.
Image MakeCheckerTexture(int size);

// A material whose diffuse and ambient colour is (r, g, b, 1), with the checker texture.
MeshMaterial CheckeredMaterial(float r, float g, float b);

struct TestSceneLayout {
  static constexpr float kEye[3] = {0.0f, 2.5f, -5.0f};
  static constexpr float kAt[3] = {0.0f, 0.0f, 0.0f};
  static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
  static constexpr float kFieldOfView = 0.785398163f;  // 45 degrees
  static constexpr float kNear = 1.0f;
  static constexpr float kFar = 100.0f;
  static constexpr float kFrontGrey = 0.6f;           // the big cube's diffuse and ambient
  static constexpr float kHalfSize = 1.0f;
  static constexpr float kBackRed[3] = {0.9f, 0.1f, 0.1f};
  static constexpr float kBackHalfSize = 0.5f;
  static constexpr float kBackPosition[3] = {1.0f, 0.5f, 2.5f};
};

// Builds the view and projection for a back buffer size.
RenderMatrix TestSceneView();
RenderMatrix TestSceneProjection(int width, int height);
// x, y, z, w of a point (w = 1) taken through m.
void TransformPoint(const RenderMatrix& m, const float point[3], float out[4]);

class TestScene {
 public:
  // Device objects: the meshes' buffers and textures.
  bool Create(RenderDevice& device);
  void Release(RenderDevice& device);
  // The simulator's scene states and light, this scene's camera and culling, after every creation or
  // reset.
  void SetUpDevice(RenderDevice& device) const;
  // Clears and draws one frame with the big mesh turned by angle (radians) about y. The red cube is
  // drawn after the big mesh, so only the depth test keeps it behind.
  void Draw(RenderDevice& device, float angle) const;
  // Replaces the big cube by a loaded mesh; takes effect at the next Create.
  void SetMainMesh(MeshData mesh) { main_ = std::move(mesh); }

 private:
  MeshData main_;
  MeshData back_;
  DeviceMesh mainDevice_;
  DeviceMesh backDevice_;
};
