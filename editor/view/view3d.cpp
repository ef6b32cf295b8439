// Building, aiming, drawing and picking the editor's 3-D view.
#include "editor/view/view3d.h"

#include <cmath>

#include "base/view_transforms.h"
#include "platform/render/render_matrix.h"

namespace vte {

namespace {

// Pick and ProjectToPixel rebuild the frustum from tan(kFieldOfView / 2), which is 0.5, so the
// drawn picture and the ray maths agree only while all three read this one constant.
constexpr float kFieldOfView = 0.927295218f;  // 2 atan(0.5): a field half as wide as the distance
constexpr float kNearPlane = 0.05f;
constexpr float kFarPlane = 100.0f;
constexpr float kSideOffset = 0.3f;  // from a chip's centre to its edge

std::uint32_t Argb(const RenderColor& c) {
  // Each channel is clamped to 0..1 and rounded to 0..255, alpha in the top byte; the ambient 0.36
  // gives lround(91.8) = 92.
  auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(std::fmax(0.0f, std::fmin(1.0f, v)) * 255)); };
  return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

}  // namespace

View3D::View3D(ChipCounter& counter) {
  camera_ = scene_.CreateChild();
  camera_->SetPosition({0, 3, 3});
  cameraMaster_ = scene_.CreateChild();
  master_ = cameraMaster_->CreateChild();
  looking_ = scene_.CreateChild();
  // The scene root's origin is the world origin, so from (0, 3, 3) the camera starts looking down
  // at 45 degrees.
  camera_->LookAt(scene_);
  meshes_ = MakeChipMeshes();
  for (int side = 0; side < 4; ++side) {
    markers_[static_cast<std::size_t>(side)] = MakeChip(counter, kTypeMarker);
    markers_[static_cast<std::size_t>(side)]->Angle = 1;
    // Each marker takes one side, 0..3, so the four together ring whichever chip is selected.
    markers_[static_cast<std::size_t>(side)]->Vec = side;
  }
}

void View3D::ReView(const EditorState& state) {
  cameraMaster_->DeleteChild(master_);
  master_ = cameraMaster_->CreateChild();
  // Both maps point into the subtree just deleted, so they are emptied before MakeSeen refills
  // them; without this a chip gone from the tree would keep a dangling frame.
  chipFrames_.clear();
  visualFrames_.clear();
  if (state.mapStat) MakeSeen(*master_, *state.mapStat, state.nowFocus.get());
  Aim();
}

void View3D::Aim() {
  camera_->LookAt(*looking_);
  // Each LookAt reads the other frame's current origin, and neither moves an origin, so the order
  // of the two calls does not change the result.
  looking_->LookAt(*camera_);
}

void View3D::SetFrameTurn(SceneFrame& frame, double x, double y, double z) {
  // With x = z = 0 this gives dir (sin v, 0, cos v) and up (0, 1, 0); for example a y of 90 turns
  // +z onto +x.
  const double u = SITA(x), v = SITA(y), w = SITA(z);
  const Vector3 dir(static_cast<float>(std::cos(u) * std::sin(v) * std::cos(w) + std::sin(u) * std::sin(w)),
                    static_cast<float>(std::cos(u) * std::sin(v) * std::sin(w) - std::sin(u) * std::cos(w)),
                    static_cast<float>(std::cos(u) * std::cos(v)));
  const Vector3 up(static_cast<float>(std::sin(u) * std::sin(v) * std::cos(w) - std::cos(u) * std::sin(w)),
                   static_cast<float>(std::sin(u) * std::sin(v) * std::sin(w) + std::cos(u) * std::cos(w)),
                   static_cast<float>(std::sin(u) * std::cos(v)));
  frame.SetOrientation(dir, up);
}

void View3D::MakeSeen(SceneFrame& parent, const ChipStat& chip, const ChipStat* selected) {
  // A deleted chip adds no frames, and neither do its children, so it and its whole subtree have
  // no frames and no map entries.
  if (chip.IsDeleted()) return;
  SceneFrame& joint = *parent.CreateChild();
  SceneFrame& body = *joint.CreateChild();
  SceneFrame& visual = *body.CreateChild();
  chipFrames_[chip.Num] = &body;
  visualFrames_[chip.Num] = &visual;
  if (&chip == selected)
    for (const ChipRef& marker : markers_) MakeSeen(body, *marker, nullptr);
  for (const ChipRef& child : chip.ChildList()) MakeSeen(body, *child, selected);

  const int type = chip.ChipType;
  const double a = chip.Angle;
  const int vec = chip.Vec;
  // Type 8 keeps its parent's place and turn.
  if (vec >= kVecEast && vec <= kVecNorth && type != 8) {
    static constexpr float kOffsets[4][3] = {{-kSideOffset, 0, 0}, {kSideOffset, 0, 0}, {0, 0, kSideOffset}, {0, 0, -kSideOffset}};
    const Vector3 offset(kOffsets[vec][0], kOffsets[vec][1], kOffsets[vec][2]);
    joint.SetPosition(offset);
    // The body repeats the offset in the joint's turned axes, so the hinge is the shared edge: on
    // the first side with angle 0 the joint sits at (-0.3, 0, 0) and the chip's centre at (-0.6,
    // 0, 0) from the parent's centre.
    body.SetPosition(offset);
    // The mesh's own turn of trims and rudders, by side (south keeps the mesh as it is).
    static constexpr double kVisualTurnY[4] = {-90, 90, 0, 180};
    const bool trim = type == kTypeTrim || type == kTypeTrimFrame;
    const bool rudder = type == kTypeRudder || type == kTypeRudderFrame;
    if ((trim || rudder) && vec != kVecSouth) SetFrameTurn(visual, 0, kVisualTurnY[vec], 0);
    if (trim) {
      // Trims turn about the axis of their offset, x on the first two sides and z on the other
      // two, while ordinary chips use the other horizontal axis; opposite sides take opposite
      // signs.
      const double turns[4][3] = {{a, 0, 0}, {-a, 0, 0}, {0, 0, -a}, {0, 0, a}};
      SetFrameTurn(joint, turns[vec][0], turns[vec][1], turns[vec][2]);
    } else if (rudder) {
      SetFrameTurn(joint, 0, a, 0);
    } else {
      const double turns[4][3] = {{0, 0, a}, {0, 0, -a}, {a, 0, 0}, {-a, 0, 0}};
      SetFrameTurn(joint, turns[vec][0], turns[vec][1], turns[vec][2]);
    }
  }

  // A type outside the mesh table draws with mesh 0 and its colour.
  const std::size_t meshIndex = type >= 0 && type < kTypeMeshCount ? static_cast<std::size_t>(type) : 0;
  RenderColor color = meshes_.typeColors[meshIndex];
  // A colour of -1 keeps the type's colour; any other is split into bytes and scaled to 0..1,
  // opaque.
  if (chip.Color != -1) {
    const Rgb rgb = SplitColor(chip.Color);
    color = {static_cast<float>(rgb.red) / 255, static_cast<float>(rgb.green) / 255, static_cast<float>(rgb.blue) / 255, 1};
  }
  visual.AddVisual({&meshes_.typeMeshes[meshIndex], color, chip.Num});
  // Draw skips this alpha-0 square, but PickVisual still meets it, so a click on the chip's square
  // finds its number.
  visual.AddVisual({&meshes_.plainMesh, {0, 0, 0, 0}, chip.Num});
}

const SceneFrame* View3D::ChipFrame(std::int32_t num) const {
  const auto it = chipFrames_.find(num);
  // A number that was not built in the last ReView, such as a deleted chip's, gives null.
  return it == chipFrames_.end() ? nullptr : it->second;
}

const SceneFrame* View3D::VisualFrame(std::int32_t num) const {
  const auto it = visualFrames_.find(num);
  return it == visualFrames_.end() ? nullptr : it->second;
}

void View3D::CameraButton(int index) {
  // The look-at frame faces the camera, so its own x axis runs roughly opposite the camera's; rows
  // 7 and 8 therefore carry the signs opposite to rows 1 and 2.
  static constexpr float kMoves[10][3] = {{0, 1, 0},   {-1, 0, 0}, {1, 0, 0},    {0, -1, 0},    {0, 0, 1},
                                          {0, 0, -1},  {0, 0.5f, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}, {0, -0.5f, 0}};
  if (index < 0 || index > 9) return;
  const Vector3 move(kMoves[index][0], kMoves[index][1], kMoves[index][2]);
  (index < 6 ? camera_ : looking_)->MoveRelativeToSelf(move);
  // A sideways move would leave the camera no longer facing its target, so both frames are aimed
  // again.
  Aim();
}

Matrix4 View3D::Projection(int width, int height) const {
  // A height of 0 falls back to a square aspect instead of dividing by zero.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  return PerspectiveFovLH(kFieldOfView, aspect, kNearPlane, kFarPlane);
}

std::optional<std::int32_t> View3D::Pick(int x, int y, int width, int height) const {
  if (width <= 0 || height <= 0) return std::nullopt;
  const float halfHeight = std::tan(kFieldOfView / 2);
  // The pixel's centre (x + 0.5) is mapped to -1..1 and scaled by halfHeight and the aspect; py is
  // negated because pixel rows run downward.
  const float px = (2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f) * halfHeight *
                   static_cast<float>(width) / static_cast<float>(height);
  const float py = (1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height)) * halfHeight;
  const Matrix4 eye = camera_->World();
  const Vector3 origin(eye.m41, eye.m42, eye.m43);
  // In the row-vector convention, rows 1..3 of World are the camera's x, y and z axes in the scene
  // and row 4 its position, so this is right·px + up·py + forward.
  const Vector3 dir = Vector3(eye.m11, eye.m12, eye.m13).Scale(px) + Vector3(eye.m21, eye.m22, eye.m23).Scale(py) +
                      Vector3(eye.m31, eye.m32, eye.m33);
  const auto hit = PickVisual(*master_, origin, dir.Scale(1.0f / dir.Length()));
  if (!hit) return std::nullopt;
  return hit->name;
}

std::optional<std::array<float, 2>> View3D::ProjectToPixel(const Vector3& point, int width, int height) const {
  const Matrix4 view = camera_->World().Inverse();
  const Vector3 p = point.TransformCoord(view);
  // A point on or behind the camera's plane has no pixel; a point on the camera's axis lands on
  // (width / 2, height / 2).
  if (p.z <= 0) return std::nullopt;
  const float halfHeight = std::tan(kFieldOfView / 2);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nx = p.x / (p.z * halfHeight * aspect);
  const float ny = p.y / (p.z * halfHeight);
  return std::array<float, 2>{(nx + 1) * 0.5f * static_cast<float>(width), (1 - ny) * 0.5f * static_cast<float>(height)};
}

void View3D::Draw(RenderDevice& device) {
  if (device_ != &device) {
    // On a new device, the meshes are detached from the old one and each non-empty type mesh is
    // attached anew; empty ones are skipped again at draw time through Attached.
    Unload();
    device_ = &device;
    for (std::size_t i = 0; i < deviceMeshes_.size(); ++i)
      if (!meshes_.typeMeshes[i].Empty()) deviceMeshes_[i].Attach(device, meshes_.typeMeshes[i]);
  }
  // If BeginScene fails, nothing is drawn or presented for this call.
  if (!device.BeginScene()) return;
  device.SetViewport({0, 0, device.Width(), device.Height(), 0, 1});
  device.Clear(kClearTarget | kClearDepth, Argb(kViewBackground), 1.0f);
  device.SetFlag(RenderFlag::DepthTest, true);
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetFlag(RenderFlag::NormalizeNormals, true);
  // No culling, so both faces show, as PickVisual also counts both sides of every triangle.
  device.SetCullMode(CullMode::None);
  device.SetTexture({});
  device.SetAmbient(Argb({kViewAmbient, kViewAmbient, kViewAmbient, 1}));
  const Matrix4 eye = camera_->World();
  // A light from above and behind the start view's left shoulder, so that sides and tilts show.
  Light light = MakeLight(LightType::Directional, 0.4f, -1.0f, -0.6f);
  light.diffuse = {0.7f, 0.7f, 0.7f, 1};
  device.SetLight(0, light);
  device.EnableLight(0, true);
  device.SetTransform(TransformKind::View, ToRenderMatrix(eye.Inverse()));
  device.SetTransform(TransformKind::Projection, ToRenderMatrix(Projection(device.Width(), device.Height())));
  ForEachVisual(*master_, [&](const SceneVisual& visual, const Matrix4& world) {
    if (visual.color.a <= 0 || visual.mesh == nullptr) return;
    // The device mesh is found by the visual mesh's position within typeMeshes.
    const auto index = static_cast<std::size_t>(visual.mesh - meshes_.typeMeshes.data());
    if (index >= deviceMeshes_.size() || !deviceMeshes_[index].Attached()) return;
    // Material alpha is fixed at 1, so every drawn visual is opaque.
    device.SetMaterial(MakeMaterial(visual.color.r, visual.color.g, visual.color.b, 1));
    device.SetTransform(TransformKind::World, ToRenderMatrix(world));
    deviceMeshes_[index].Draw(device, *visual.mesh, true, false, false);
  });
  device.EndScene();
  device.Present();
}

void View3D::Unload() {
  // Calling it a second time does nothing, because device_ is already null.
  if (device_ == nullptr) return;
  for (DeviceMesh& mesh : deviceMeshes_) mesh.Detach(*device_);
  device_ = nullptr;
}

}  // namespace vte
