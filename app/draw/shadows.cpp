#include "app/draw/shadows.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/render_matrix.h"
#include "app/scene/camera.h"
#include "app/scene/scene_meshes.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "physics/geometry.h"
#include "physics/land_mesh.h"
#include "physics/water.h"

namespace {

constexpr float kLift = 0.01f;              // a land shadow floats this far off its face, then drops as much
constexpr float kAboveFace = 0.1f;          // an outline point this far below the face's plane spoils it
constexpr float kLandFade = 10.0f;          // the land shadow fades out over this distance along the light
constexpr float kWaterFade = 100.0f;        // the water shadow over this one
constexpr float kWaterLimitBox = 0.1f;      // how far under water a box point may be for a water shadow
constexpr float kWaterLimitCylinder = 0.01f;
constexpr std::uint32_t kShadowGrey = 0x111111;
constexpr int kBoxFirstPoint = 4;  // pointsAll entries 4..7: the corners of a box's mid-plane
constexpr int kBoxPointCount = 4;
constexpr int kCirclePointCount = 12;  // pointsAll entries 0..11: the circle of a cylinder or sphere
// A face whose box misses the box where a body's visible shadow can lie by more than this gets no
// visible piece of it and is passed over before any projection. The margin is far larger than the lift
// of a piece off its face and the rounding of the boxes.
constexpr float kShadowMargin = 0.5f;

std::array<float, 3> Components(const Vector3& v) { return {v.x, v.y, v.z}; }

bool IsBalloon(const Chip& chip) {
  const int option = FloatToInt<int>(chip.option);
  return chip.type == ChipType::kJet && (option == 1 || option == 2);
}

// The body-space outline points of a shape; empty for shapes without a shadow.
std::span<const Vector3> Outline(const Chip& chip) {
  int first = 0, count = 0;
  switch (chip.shape) {
    case CollisionShape::kBox: first = kBoxFirstPoint; count = kBoxPointCount; break;
    case CollisionShape::kCylinder:
    case CollisionShape::kSphere: count = kCirclePointCount; break;
    default: return {};
  }
  if (chip.pointsAll.count < first + count) return {};
  return {chip.pointsAll.points + first, static_cast<std::size_t>(count)};
}

Vector3 LandOutlinePoint(const Chip& chip, const Vector3& b) {
  if (IsBalloon(chip)) {
    const float s = std::max(0.2f * std::cbrt(std::fabs(chip.power)), 0.5f);
    return b * s + chip.position;
  }
  if (chip.shape == CollisionShape::kSphere) return b + chip.position;
  return b.TransformCoord(chip.worldMatrix);
}

// Appends the fan of `points` as triangles (the first point with each following pair) unless the body
// casts no shadow or the colour has no alpha: blending a fan of alpha 0 leaves every pixel as it was.
void AddFan(ShadowBatch& batch, std::span<const Vector3> points, std::uint32_t color, const Chip& chip) {
  const int count = static_cast<int>(points.size());
  if (count <= 2 || chip.variant != 0 || (color >> 24) == 0) return;
  const ColorVertex first{points[0].x, points[0].y, points[0].z, color};
  for (int i = 1; i + 1 < count; ++i) {
    batch.triangles.push_back(first);
    batch.triangles.push_back({points[i].x, points[i].y, points[i].z, color});
    batch.triangles.push_back({points[i + 1].x, points[i + 1].y, points[i + 1].z, color});
  }
}

void AddLandShadows(ShadowBatch& batch, const Chip& chip, const LandMesh& land, std::span<const Vector3> outline,
                    const Vector3& light) {
  std::array<Vector3, kCirclePointCount> projected;
  std::array<Vector3, kMaxShadowPoints> clipped;
  std::array<Vector3, kCirclePointCount> world;
  ShadowBox reach;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    world[i] = LandOutlinePoint(chip, outline[i]);
    const std::array<float, 3> p = Components(world[i]);
    for (int a = 0; a < 3; ++a) {
      reach.low[a] = i == 0 ? p[a] : std::min(reach.low[a], p[a]);
      reach.high[a] = i == 0 ? p[a] : std::max(reach.high[a], p[a]);
    }
  }
  const std::array<float, 3> l = Components(light);
  // A point shows its shadow only between kAboveFace above the face and kLandFade below it along the
  // light (beyond that the piece is spoiled or fully faded), so the visible pieces lie in the outline's
  // box stretched along the light over that range.
  for (int a = 0; a < 3; ++a) {
    reach.low[a] += std::min(-kLandFade * l[a], kAboveFace * l[a]) - kShadowMargin;
    reach.high[a] += std::max(-kLandFade * l[a], kAboveFace * l[a]) + kShadowMargin;
  }
  for (const ShadowFace& entry : batch.faces) {
    if (!entry.box.Meets(reach)) continue;
    const LandTriangle& face = land.triangles[entry.index];
    float m = 0.1f;
    int count = 0;
    bool spoiled = false;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const Vector3& q = world[i];
      float t = RayPlaneParameter(q, face.normal, face.p0, light);
      if (t > kAboveFace) {
        spoiled = true;
        break;
      }
      t = std::max(t, -1000000.0f);
      m = std::min(m, t);
      Vector3 point = q + light * t + face.normal * kLift;
      point.y -= kLift;
      projected[count++] = point;
    }
    if (spoiled) continue;
    m = std::clamp(m, -kLandFade, 0.0f) / kLandFade;
    const std::uint32_t color = ShadowColor(m);
    if ((color >> 24) == 0) continue;
    const int k = ClipToTriangle({projected.data(), static_cast<std::size_t>(count)}, face, clipped);
    AddFan(batch, {clipped.data(), static_cast<std::size_t>(k)}, color, chip);
  }
}

void AddWaterShadow(ShadowBatch& batch, const Chip& chip, std::span<const Vector3> outline, const Vector3& light) {
  if (chip.shape != CollisionShape::kBox && chip.shape != CollisionShape::kCylinder) return;
  const float limit = chip.shape == CollisionShape::kCylinder ? kWaterLimitCylinder : kWaterLimitBox;
  std::array<Vector3, kCirclePointCount> points;
  float m = 0.1f;
  int count = 0;
  for (const Vector3& b : outline) {
    const Vector3 q = b.TransformCoord(chip.worldMatrix);
    float t = light.y * (g_WaterLevel - q.y);
    if (t > limit) return;  // a point under the water: no water shadow
    t = std::max(t, -1000000.0f);
    m = std::min(m, t);
    points[count++] = Vector3(q.x + t * light.x, g_WaterLevel - kLift, q.z + t * light.z);
  }
  m = std::clamp(m, -kWaterFade, 0.0f) / kWaterFade;
  AddFan(batch, {points.data(), static_cast<std::size_t>(count)}, ShadowColor(m), chip);
}

}  // namespace

Vector3 ShadowLight() { return Vector3(0.0f, 1.0f, 0.5f).NormalizeSafe(); }

int ClipEdge(const Vector3& n, const Vector3& p, const Vector3& a, const Vector3& b, Vector3& crossing) {
  const bool aInside = n.Dot(a - p) <= 0.0f;
  const bool bInside = n.Dot(b - p) <= 0.0f;
  if (!aInside && !bInside) return -1;
  if (aInside && bInside) return 0;
  const float s = -n.Dot(a - p) / n.Dot(b - a);
  crossing = a + (b - a) * s;
  return aInside ? 2 : 1;
}

int ClipPolygon(const Vector3& n, const Vector3& p, std::span<const Vector3> input, std::span<Vector3> output) {
  const int count = static_cast<int>(input.size());
  const int capacity = static_cast<int>(output.size());
  int written = 0;
  // A crossing with a non-finite point is not finite either; it is left out with the point.
  auto append = [&](const Vector3& v) {
    if (written < capacity && std::isfinite(v.x + v.y + v.z)) output[written++] = v;
  };
  for (int i = 0; i < count; ++i) {
    const Vector3& a = input[i];
    const Vector3& b = input[(i + 1) % count];
    Vector3 crossing;
    switch (ClipEdge(n, p, a, b, crossing)) {
      case 0: append(a); break;
      case 1: append(crossing); break;
      case 2:
        append(a);
        append(crossing);
        break;
      default: break;
    }
  }
  return written;
}

int ClipToTriangle(std::span<const Vector3> input, const LandTriangle& triangle, std::span<Vector3> output) {
  std::array<Vector3, kMaxShadowPoints> first;
  std::array<Vector3, kMaxShadowPoints> second;
  const int a = ClipPolygon(triangle.edgeNormals[0], triangle.p0, input, first);
  const int b = ClipPolygon(triangle.edgeNormals[1], triangle.p1, {first.data(), static_cast<std::size_t>(a)}, second);
  const std::size_t room = std::min<std::size_t>(output.size(), kMaxShadowPoints);
  return ClipPolygon(triangle.edgeNormals[2], triangle.p2, {second.data(), static_cast<std::size_t>(b)},
                     output.first(room));
}

std::uint32_t ShadowColor(float m) {
  const auto alpha = static_cast<std::uint32_t>(std::clamp(FloatToInt<int>(136.0f * (1.0f - m * m)), 0, 255));
  return alpha << 24 | kShadowGrey;
}

bool ShadowBox::Meets(const ShadowBox& other) const {
  for (int a = 0; a < 3; ++a) {
    if (high[a] < other.low[a] || low[a] > other.high[a]) return false;
  }
  return true;
}

void BeginShadows(ShadowBatch& batch, const LandMesh* land) {
  batch.triangles.clear();
  batch.faces.clear();
  batch.shown = batch.drawn = false;
  if (land == nullptr) return;
  const int frameCount = std::clamp(land->frameCount, 0, static_cast<int>(land->frameList.size()));
  for (int f = 0; f < frameCount; ++f) {
    const int index = land->frameList[f];
    if (index < 0 || index >= static_cast<int>(land->triangles.size())) continue;
    const LandTriangle& face = land->triangles[index];
    ShadowFace entry{index, {}};
    const std::array<float, 3> p0 = Components(face.p0), p1 = Components(face.p1), p2 = Components(face.p2);
    for (int a = 0; a < 3; ++a) {
      entry.box.low[a] = std::min({p0[a], p1[a], p2[a]});
      entry.box.high[a] = std::max({p0[a], p1[a], p2[a]});
    }
    batch.faces.push_back(entry);
  }
}

void AddChipShadow(ShadowBatch& batch, const Chip& chip, const LandMesh* land, const ChipDrawOptions& options) {
  if (chip.bodyKind == BodyKind::kCowl && !options.showCowl) return;
  if (chip.ghost >= 1 && !options.showGhost) return;
  batch.shown = true;
  const std::span<const Vector3> outline = Outline(chip);
  if (!options.showShadow || outline.empty() || !g_LineVertexBuffer) return;
  batch.drawn = true;
  const Vector3 light = ShadowLight();
  if (land != nullptr) AddLandShadows(batch, chip, *land, outline, light);
  AddWaterShadow(batch, chip, outline, light);
}

void DrawShadows(RenderDevice& device, const CameraState& camera, ShadowBatch& batch) {
  if (batch.drawn) {
    device.SetCullMode(CullMode::None);
    device.SetTexture(TextureId{});
    device.SetFlag(RenderFlag::Lighting, false);
    device.SetFlag(RenderFlag::AlphaBlend, true);
    device.SetFlag(RenderFlag::DepthWrite, false);
    device.SetDepthFunc(CompareFunc::Less);
    device.SetTransform(TransformKind::World, ToRenderMatrix(camera.worldTransform));
    if (!batch.triangles.empty()) {
      device.DrawPrimitiveFromMemory(PrimitiveType::TriangleList, VertexFormat::Color, batch.triangles.data(),
                                     static_cast<int>(batch.triangles.size() / 3));
    }
  }
  if (batch.shown) {
    device.SetCullMode(CullMode::CounterClockwise);
    device.SetDepthFunc(CompareFunc::LessEqual);
    device.SetFlag(RenderFlag::AlphaBlend, false);
    device.SetFlag(RenderFlag::DepthWrite, true);
  }
  batch.triangles.clear();
  batch.shown = batch.drawn = false;
}

void DrawChipShadow(RenderDevice& device, const CameraState& camera, const Chip& chip, const LandMesh* land,
                    const ChipDrawOptions& options) {
  ShadowBatch batch;
  BeginShadows(batch, land);
  AddChipShadow(batch, chip, land, options);
  DrawShadows(device, camera, batch);
}
