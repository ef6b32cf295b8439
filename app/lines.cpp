/*
 * Draws single coloured lines. It switches the device to unlit, untextured, unculled drawing,
 * writes two vertices into the shared line buffer, draws them and then restores the scene's
 * lighting, ambient and culling. Screen lines are placed on the plane at depth 1, scaled by the
 * field of view. A NaN-aware descending float comparison is here too.
 */
#include "app/lines.h"

#include <cmath>

#include "platform/render/render_matrix.h"
#include "app/camera.h"
#include "app/scene_meshes.h"
#include "base/scalar_math.h"

namespace {

constexpr std::uint32_t kSceneAmbient = 0x000F0F0F;

void SetLineState(RenderDevice& device) {
  // Lighting off and a white ambient leave each vertex colour as it was given.
  device.SetFlag(RenderFlag::Lighting, false);
  device.SetAmbient(0xFFFFFFFF);
  device.SetTexture(TextureId{});
  device.SetCullMode(CullMode::None);
  device.SetTransform(TransformKind::World, ToRenderMatrix(g_WorldTransform));
}

void DrawSegment(RenderDevice& device, const Vector3& from, const Vector3& to, std::uint32_t color) {
  // Without the shared line buffer nothing is drawn, but the callers still restore the scene state
  // afterwards.
  if (!g_LineVertexBuffer) return;
  const ColorVertex vertices[2] = {{from.x, from.y, from.z, color}, {to.x, to.y, to.z, color}};
  if (device.WriteBuffer(g_LineVertexBuffer, 0, vertices, 2)) {
    device.DrawPrimitive(PrimitiveType::LineList, g_LineVertexBuffer, 0, 1);
  }
}

void SetSceneState(RenderDevice& device) {
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetAmbient(kSceneAmbient);
  device.SetCullMode(CullMode::CounterClockwise);
}

}  // namespace

void DrawLine3D(RenderDevice& device, const Vector3& from, const Vector3& to, std::uint32_t color) {
  SetLineState(device);
  DrawSegment(device, from, to, color);
  SetSceneState(device);
}

void DrawLine2D(RenderDevice& device, float x1, float y1, float x2, float y2, std::uint32_t color) {
  device.SetTransform(TransformKind::View, RenderMatrix{});
  SetLineState(device);
  const float fieldOfView = g_ViewMode == kViewOnBoard ? g_Zoom : g_FieldOfView;
  // With a 90-degree field of view, t = tan(45°) = 1, so y = 1 lands on the view's top edge at
  // depth 1.
  const float t = std::tan(fieldOfView * kDegreesToRadians / 2.0f);
  DrawSegment(device, Vector3(x1 * t, y1 * t, 1.0f), Vector3(x2 * t, y2 * t, 1.0f), color);
  SetSceneState(device);
  // The identity view set at the start is replaced by the camera's view again, so later scene
  // drawing is not shifted.
  device.SetTransform(TransformKind::View, ToRenderMatrix(g_ViewMatrix));
}

int CompareFloatDescending(float a, float b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  // CompareFloatDescending(NaN, 3) gives 1 and (3, NaN) gives -1, so NaNs go last.
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  if (a < b) return 1;
  if (a > b) return -1;
  return 0;
}
