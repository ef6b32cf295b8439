// The editor view's own small scene layer: a tree of frames, each with a transform relative to its
// parent and the visuals (mesh, colour, name) hung on it. Frames follow the left-handed, row-vector
// convention of the drawing (a frame looks along its own +z with +y up). The scene answers which named
// visual a ray meets first, which is how a click finds its chip.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/matrix4.h"
#include "base/vector3.h"
#include "platform/media/mesh_data.h"
#include "platform/render/render_types.h"

namespace vte {

struct SceneVisual {
  const MeshData* mesh = nullptr;
  RenderColor color{1, 1, 1, 1};  // alpha 0: never drawn, still found by rays
  std::int32_t name = 0;
};

class SceneFrame {
 public:
  SceneFrame* Parent() const { return parent_; }
  // A new frame under this one, at this one's origin and orientation.
  SceneFrame* CreateChild();
  // Removes a child frame and everything under it.
  void DeleteChild(SceneFrame* child);
  const std::vector<std::unique_ptr<SceneFrame>>& Children() const { return children_; }

  // Position and orientation relative to the parent frame.
  void SetPosition(const Vector3& position);
  Vector3 Position() const { return {local_.m41, local_.m42, local_.m43}; }
  // Orientation relative to the parent: +z along dir, +y toward up; the position stays. A zero dir or
  // an up along dir changes nothing.
  void SetOrientation(const Vector3& dir, const Vector3& up);
  // Moves the frame by v given in its own axes.
  void MoveRelativeToSelf(const Vector3& v);
  // Turns +z toward the target frame's origin, keeping +y as near the parent's +y as it can. A target
  // on this frame's origin leaves the orientation as it was (there is no direction to face).
  void LookAt(const SceneFrame& target);

  // Transform from this frame to the scene.
  Matrix4 World() const;
  const Matrix4& Local() const { return local_; }

  void AddVisual(const SceneVisual& visual) { visuals_.push_back(visual); }
  const std::vector<SceneVisual>& Visuals() const { return visuals_; }

 private:
  SceneFrame* parent_ = nullptr;
  Matrix4 local_;
  std::vector<SceneVisual> visuals_;
  std::vector<std::unique_ptr<SceneFrame>> children_;
};

// Every visual under a frame with its transform to the scene, parents before children.
void ForEachVisual(const SceneFrame& frame, const std::function<void(const SceneVisual&, const Matrix4&)>& visit);

struct RayHit {
  float distance = 0;
  std::int32_t name = 0;
};

// The nearest visual under frame that the ray (origin, unit direction) meets, both sides of every
// triangle counting.
std::optional<RayHit> PickVisual(const SceneFrame& frame, const Vector3& origin, const Vector3& direction);

// Distance along the ray to the triangle, nothing when it misses.
std::optional<float> RayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                                 const Vector3& c);

}  // namespace vte
