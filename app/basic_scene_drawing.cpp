#include "app/basic_scene_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/land_loader.h"
#include "app/scene_meshes.h"
#include "app/camera.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "physics/float_to_int.h"
#include "physics/matrix4.h"
#include "physics/world.h"
#include "platform/view_matrices.h"

namespace {

constexpr std::uint32_t kSceneAmbient = 0x000F0F0F;
constexpr std::uint32_t kSkyAmbient = 0x00B0B0B0;

}  // namespace

void DrawSky(RenderDevice& device, const RenderMatrix& skyView, const RenderMatrix& view, bool underwater) {
  if (!g_SkyMesh || !g_SkyMesh->file.Loaded()) return;
  TextureStage stage;
  stage.minFilter = stage.magFilter = TextureFilter::Linear;
  stage.addressU = stage.addressV = TextureAddress::Clamp;
  if (underwater) stage.op = TextureOp::Disable;
  device.SetTextureStage(stage);
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetCullMode(CullMode::CounterClockwise);
  device.SetAmbient(kSkyAmbient);
  device.SetFlag(RenderFlag::DepthTest, false);
  device.SetFlag(RenderFlag::DepthWrite, false);
  device.SetTransform(TransformKind::View, skyView);
  g_SkyMesh->Draw(device);
  stage.op = TextureOp::Modulate;
  stage.addressU = stage.addressV = TextureAddress::Wrap;
  device.SetTextureStage(stage);
  device.SetFlag(RenderFlag::DepthTest, true);
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetTransform(TransformKind::View, view);
  device.SetAmbient(kSceneAmbient);
}


RenderMatrix ToRenderMatrix(const Matrix4& m) {
  RenderMatrix r;
  const float values[16] = {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
                            m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
  std::copy(std::begin(values), std::end(values), r.m);
  return r;
}

Matrix4 ToMatrix4(const RenderMatrix& r) {
  Matrix4 m;
  float* values[16] = {&m.m11, &m.m12, &m.m13, &m.m14, &m.m21, &m.m22, &m.m23, &m.m24,
                       &m.m31, &m.m32, &m.m33, &m.m34, &m.m41, &m.m42, &m.m43, &m.m44};
  for (int i = 0; i < 16; ++i) *values[i] = r.m[i];
  return m;
}
