/*
 * Draws single lines through the shared two-vertex line buffer. BeginLine turns lighting,
 * texturing and culling off; the two vertices are then written and drawn as one line-list
 * primitive. EndLine turns lighting back on, restores the scene ambient and sets counter-clockwise
 * culling. The 2-D variant also sets the view to identity and puts the caller's view back
 * afterwards.
 */
#include "app/draw/line_drawing.h"

#include <cmath>

#include "platform/render/render_matrix.h"
#include "app/scene/scene_meshes.h"
#include "base/scalar_math.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

namespace {

constexpr std::uint32_t kLineAmbient = 0xFFFFFFFF;
// The near plane of every camera projection: a line at this depth lies on the screen.
constexpr float kScreenDepth = 1.0f;

void BeginLine(RenderDevice& device) {
  device.SetFlag(RenderFlag::Lighting, false);
  device.SetAmbient(kLineAmbient);
  device.SetTexture(TextureId{});
  device.SetCullMode(CullMode::None);
}

void EndLine(RenderDevice& device) {
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetAmbient(kSceneAmbient);
  device.SetCullMode(CullMode::CounterClockwise);
}

void DrawTwoVertices(RenderDevice& device, const ColorVertex (&vertices)[2]) {
  // If the write fails, no line is drawn, but the caller still restores the states.
  if (device.WriteBuffer(g_LineVertexBuffer, 0, vertices, 2)) {
    device.DrawPrimitive(PrimitiveType::LineList, g_LineVertexBuffer, 0, 1);
  }
}

}  // namespace

void DrawLine3D(RenderDevice& device, const Vector3& from, const Vector3& to, std::uint32_t color) {
  if (!g_LineVertexBuffer) return;
  BeginLine(device);
  const ColorVertex vertices[2] = {{from.x, from.y, from.z, color}, {to.x, to.y, to.z, color}};
  DrawTwoVertices(device, vertices);
  EndLine(device);
}

void DrawLine2D(RenderDevice& device, float x1, float y1, float x2, float y2, std::uint32_t color,
                float fieldOfViewDegrees, const Matrix4& view) {
  if (!g_LineVertexBuffer) return;
  device.SetTransform(TransformKind::View, RenderMatrix{});
  BeginLine(device);
  // At depth 1 the view's half-height is tan(fov / 2), so y = 1 lands on the top edge; at 90
  // degrees t = 1.
  const float t = std::tan(fieldOfViewDegrees * kDegreesToRadians / 2.0f);
  const ColorVertex vertices[2] = {{x1 * t, y1 * t, kScreenDepth, color}, {x2 * t, y2 * t, kScreenDepth, color}};
  DrawTwoVertices(device, vertices);
  EndLine(device);
  device.SetTransform(TransformKind::View, ToRenderMatrix(view));
}
