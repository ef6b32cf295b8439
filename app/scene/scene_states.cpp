/*
 * Builds light 0, the sun, from the camera tint and sets the lit scene's device states in one
 * pass.
 */
#include "app/scene/scene_states.h"

Light SunLight(const Tint& tint) {
  Light light = MakeLight(LightType::Directional, kSunDirection[0], kSunDirection[1], kSunDirection[2]);
  light.diffuse = {tint.r, tint.g, tint.b, 1.0f};
  // Only the diffuse colour follows the tint; the specular colour and the ambient share are fixed.
  light.specular = {0.7f, 0.7f, 0.7f, 0.3f};
  light.ambient = {kSunAmbient, kSunAmbient, kSunAmbient, 1.0f};
  return light;
}

void SetSceneStates(RenderDevice& device, const Tint& tint) {
  TextureStage stage;
  stage.op = TextureOp::Modulate;
  stage.minFilter = TextureFilter::Linear;
  stage.magFilter = TextureFilter::Linear;
  device.SetTextureStage(stage);
  device.SetFlag(RenderFlag::Specular, false);
  device.SetFlag(RenderFlag::DepthTest, true);
  device.SetAmbient(kSceneAmbient);
  device.SetFlag(RenderFlag::AlphaBlend, false);
  // Set while blending is off so that any pass turning blending on gets source-alpha blending
  // without setting it itself.
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  device.SetLight(0, SunLight(tint));
  device.EnableLight(0, true);
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetFlag(RenderFlag::NormalizeNormals, true);
}
