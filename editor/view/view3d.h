// View3D: the edited chip tree as a scene of frames, rebuilt from the tree after every change. Each
// chip has a joint frame on its parent's edge, a chip frame and a visual frame carrying its type mesh
// and the plain square, both named by the chip's number; the four red markers hang on the sides of
// the selected chip. The camera always faces a movable look-at frame, which faces the camera back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "base/vector3.h"
#include "editor/chip_stat.h"
#include "editor/editor_state.h"
#include "editor/view/chip_meshes.h"
#include "editor/view/scene_frames.h"
#include "platform/render/device_mesh.h"
#include "platform/render/render_device.h"

namespace vte {

inline constexpr RenderColor kViewBackground{0.25f, 0.4f, 0.5f, 1.0f};
inline constexpr float kViewAmbient = 0.36f;

class View3D {
 public:
  // Builds the scene and makes the four markers, which take the next four chip numbers.
  explicit View3D(ChipCounter& counter);
  View3D(const View3D&) = delete;
  View3D& operator=(const View3D&) = delete;

  // Rebuilds the model's frames from the tree and aims camera and look-at frame at each other.
  void ReView(const EditorState& state);
  // Turns the camera toward the look-at frame and the look-at frame toward the camera.
  void Aim();
  // Draws one picture into the device and presents it.
  void Draw(RenderDevice& device);
  // Releases what the view holds on the device; its owner calls it before the device goes.
  void Unload();

  // The camera buttons 0..9: 0..3 move the camera up, left, right, down in its own axes, 4 and 5
  // bring it nearer and take it away, 6..9 move the look-at frame; then the view is aimed again.
  void CameraButton(int index);

  // The name of the nearest mesh under the pixel of a picture of width x height, or nothing.
  std::optional<std::int32_t> Pick(int x, int y, int width, int height) const;
  // The pixel at which a scene point appears, nothing behind the camera.
  std::optional<std::array<float, 2>> ProjectToPixel(const Vector3& point, int width, int height) const;

  const SceneFrame& Camera() const { return *camera_; }
  const SceneFrame& Looking() const { return *looking_; }
  // The chip frame of the chip (or marker) with that number in the last rebuild, or null.
  const SceneFrame* ChipFrame(std::int32_t num) const;
  // The visual frame (the mesh's own turn) of that chip, or null.
  const SceneFrame* VisualFrame(std::int32_t num) const;
  const std::array<ChipRef, 4>& Markers() const { return markers_; }
  const ChipMeshes& Meshes() const { return meshes_; }

  // Orients a frame relative to its parent by three angles in degrees, x applied first.
  static void SetFrameTurn(SceneFrame& frame, double x, double y, double z);
  static double SITA(double degrees) { return degrees * 3.1415926535 / 180; }

 private:
  void MakeSeen(SceneFrame& parent, const ChipStat& chip, const ChipStat* selected);
  Matrix4 Projection(int width, int height) const;

  SceneFrame scene_;
  SceneFrame* camera_ = nullptr;
  SceneFrame* cameraMaster_ = nullptr;
  SceneFrame* master_ = nullptr;
  SceneFrame* looking_ = nullptr;
  ChipMeshes meshes_;
  std::array<ChipRef, 4> markers_;
  std::map<std::int32_t, const SceneFrame*> chipFrames_;
  std::map<std::int32_t, const SceneFrame*> visualFrames_;

  RenderDevice* device_ = nullptr;  // the device the meshes below live on
  std::array<DeviceMesh, kTypeMeshCount> deviceMeshes_;  // the plain square is never drawn
};

}  // namespace vte
