// Frames, their transforms and the ray test of the editor view.
#include "editor/view/scene_frames.h"

#include <algorithm>
#include <cmath>

namespace vte {

namespace {

constexpr float kTiny = 1e-6f;

// Returns a row of the 3×3 rotation part; rows 0, 1 and 2 are the frame's x, y and z axes in its
// parent's space. Any row above 2 gives row 2.
Vector3 Row(const Matrix4& m, int row) {
  switch (row) {
    case 0: return {m.m11, m.m12, m.m13};
    case 1: return {m.m21, m.m22, m.m23};
    default: return {m.m31, m.m32, m.m33};
  }
}

}  // namespace

SceneFrame* SceneFrame::CreateChild() {
  // The frame owns its children, and each child records its parent.
  children_.push_back(std::make_unique<SceneFrame>());
  children_.back()->parent_ = this;
  return children_.back().get();
}

void SceneFrame::DeleteChild(SceneFrame* child) {
  // Destroys the matching child with its whole subtree. A pointer that is not a child changes
  // nothing.
  std::erase_if(children_, [child](const std::unique_ptr<SceneFrame>& f) { return f.get() == child; });
}

void SceneFrame::SetPosition(const Vector3& p) {
  // Translation lives in the fourth row (m41–m43), matching the row-vector order used in World.
  local_.m41 = p.x;
  local_.m42 = p.y;
  local_.m43 = p.z;
}

void SceneFrame::SetOrientation(const Vector3& dir, const Vector3& up) {
  const float dirLength = dir.Length();
  // A zero-length direction, or one parallel to up, leaves the orientation unchanged.
  if (!(dirLength > kTiny)) return;
  const Vector3 z = dir.Scale(1.0f / dirLength);
  // With up = (0,1,0) and dir = (0,0,1), x = up × z = (1,0,0) and y = z × x = (0,1,0), which is
  // the identity.
  Vector3 x = up.Cross(z);
  const float xLength = x.Length();
  if (!(xLength > kTiny)) return;
  x = x.Scale(1.0f / xLength);
  const Vector3 y = z.Cross(x);
  local_.m11 = x.x, local_.m12 = x.y, local_.m13 = x.z;
  local_.m21 = y.x, local_.m22 = y.y, local_.m23 = y.z;
  local_.m31 = z.x, local_.m32 = z.y, local_.m33 = z.z;
}

void SceneFrame::MoveRelativeToSelf(const Vector3& v) {
  // Moves along the frame's own axes, expressed in the parent's space. For example, (0,0,1) steps
  // one unit toward where the frame faces.
  const Vector3 step = Row(local_, 0).Scale(v.x) + Row(local_, 1).Scale(v.y) + Row(local_, 2).Scale(v.z);
  SetPosition(Position() + step);
}

void SceneFrame::LookAt(const SceneFrame& target) {
  const Matrix4 parentWorld = parent_ ? parent_->World() : Matrix4();
  const Matrix4 toParent = parentWorld.Inverse();
  const Matrix4 targetWorld = target.World();
  // Brings the target's world position into this frame's parent space, the space in which Position
  // and the orientation rows live.
  const Vector3 targetInParent = Vector3(targetWorld.m41, targetWorld.m42, targetWorld.m43).TransformCoord(toParent);
  const Vector3 dir = targetInParent - Position();
  if (!(dir.Length() > kTiny)) return;
  // Up is the parent's +y; looking straight along it, the present +y serves instead.
  const Vector3 up = std::fabs(dir.Scale(1.0f / dir.Length()).y) < 0.9999f ? Vector3(0, 1, 0) : Row(local_, 1);
  SetOrientation(dir, up);
}

// Local comes first: a point is carried by its own frame, then by each parent in turn up to the
// root.
Matrix4 SceneFrame::World() const { return parent_ ? local_ * parent_->World() : local_; }

namespace {

void VisitFrame(const SceneFrame& frame, const Matrix4& parentWorld,
                const std::function<void(const SceneVisual&, const Matrix4&)>& visit) {
  // Each frame's world matrix is built once and passed down, instead of calling World per visual.
  const Matrix4 world = frame.Local() * parentWorld;
  for (const SceneVisual& visual : frame.Visuals()) visit(visual, world);
  for (const auto& child : frame.Children()) VisitFrame(*child, world, visit);
}

}  // namespace

void ForEachVisual(const SceneFrame& frame, const std::function<void(const SceneVisual&, const Matrix4&)>& visit) {
  // Starts from the parent's world matrix, so the given frame's own local transform is applied as
  // well.
  VisitFrame(frame, frame.Parent() ? frame.Parent()->World() : Matrix4(), visit);
}

std::optional<float> RayTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                                 const Vector3& c) {
  // Moller-Trumbore, both faces.
  const Vector3 e1 = b - a;
  const Vector3 e2 = c - a;
  const Vector3 p = direction.Cross(e2);
  const float det = e1.Dot(p);
  // The absolute value is tested, so hits count from either face; a ray parallel to the triangle
  // misses.
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  const float inv = 1.0f / det;
  const Vector3 s = origin - a;
  const float u = s.Dot(p) * inv;
  if (u < 0.0f || u > 1.0f) return std::nullopt;
  const Vector3 q = s.Cross(e1);
  const float v = direction.Dot(q) * inv;
  if (v < 0.0f || u + v > 1.0f) return std::nullopt;
  // t is measured in lengths of direction; it equals a distance only when direction has unit
  // length.
  const float t = e2.Dot(q) * inv;
  if (t < 0.0f) return std::nullopt;
  return t;
}

std::optional<RayHit> PickVisual(const SceneFrame& frame, const Vector3& origin, const Vector3& direction) {
  std::optional<RayHit> best;
  ForEachVisual(frame, [&](const SceneVisual& visual, const Matrix4& world) {
    // Visuals with no mesh are skipped.
    if (visual.mesh == nullptr) return;
    const MeshData& mesh = *visual.mesh;
    auto corner = [&](std::uint32_t index) {
      const auto& p = mesh.vertices[index].position;
      return Vector3(p[0], p[1], p[2]).TransformCoord(world);
    };
    // Corners are transformed again for each triangle; an index count that is not a multiple of 3
    // leaves the trailing indices unused.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const auto t = RayTriangle(origin, direction, corner(mesh.indices[i]), corner(mesh.indices[i + 1]),
                                 corner(mesh.indices[i + 2]));
      // Keeps the nearest hit; an equal distance found later does not replace the earlier one.
      if (t && (!best || *t < best->distance)) best = RayHit{*t, visual.name};
    }
  });
  return best;
}

}  // namespace vte
