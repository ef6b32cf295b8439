/*
 * Draws the sky mesh around the eye with its own view, a brighter ambient and no depth test or
 * write, textured unless the eye is under water. It then sets back the scene's texture stage
 * (modulated, wrapped), depth states, view and ambient. With no sky mesh, or one not loaded,
 * nothing changes.
 */
#include "app/draw/basic_scene_drawing.h"

#include "app/scene/scene_meshes.h"

namespace {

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
