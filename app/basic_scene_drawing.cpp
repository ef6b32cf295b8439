/*
 * Draws the sky, the land and the world's chips with the meshes held in the scene's globals.
 * DrawSky switches the device to the sky's texture stage, ambient and view with depth off, draws
 * the sky mesh, and then sets the scene's stage, depth states, view and ambient back, so it must
 * run before the land and the chips. DrawLandAndChips draws the land first and then each chip in
 * the world's order. It picks each chip's mesh through ChipMeshIndex and writes the chip's colour
 * into that shared mesh's first material just before the draw.
 */
#include "app/basic_scene_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/land_loader.h"
#include "app/scene_meshes.h"
#include "app/camera.h"
#include "model/model_chips.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "base/matrix4.h"
#include "physics/world.h"
#include "platform/render/render_matrix.h"

namespace {

constexpr std::uint32_t kSceneAmbient = 0x000F0F0F;
constexpr std::uint32_t kSkyAmbient = 0x00B0B0B0;
constexpr float kLandDrop = -0.01f;         // the land is drawn this far below its collision surface
constexpr std::uint8_t kLandAlphaRef = 0x66;

void DrawLand(RenderDevice& device, bool textureAlpha) {
  RefreshLandDeviceMesh(device);
  // Refreshing first lets a land loaded before the device existed get its device mesh. With no
  // land mesh or no attached device mesh, nothing is drawn and no state changes.
  if (g_LandMesh == nullptr || !g_LandDeviceMesh.Attached()) return;
  device.SetTransform(TransformKind::World, ToRenderMatrix(Matrix4::Translation(Vector3(0.0f, kLandDrop, 0.0f))));
  if (textureAlpha) {
    device.SetAlphaTest(CompareFunc::GreaterEqual, kLandAlphaRef);
    device.SetFlag(RenderFlag::AlphaTest, true);
  }
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetCullMode(CullMode::CounterClockwise);
  g_LandDeviceMesh.Draw(device, g_LandMesh->Data(), true, true, g_LandMesh->useMaterials);
  // Both flags go off whatever was set, so the chips drawn next are opaque and untested.
  device.SetFlag(RenderFlag::AlphaBlend, false);
  device.SetFlag(RenderFlag::AlphaTest, false);
}

void DrawChip(RenderDevice& device, const Chip& chip) {
  const int index = ChipMeshIndex(chip);
  if (index < 0 || !g_Meshes[index]) return;
  MeshHolder& mesh = *g_Meshes[index];
  if (!mesh.file.Materials().empty()) {
    // COLOR holds 0xRRGGBB as a float: 0xFF8000 gives a diffuse of (1.0, 0.502, 0.0, 1).
    const std::uint32_t v = FloatToInt<std::uint32_t>(chip.color);
    // The material belongs to the mesh shared by every chip of that kind, so each chip writes its
    // colour before its own draw.
    MeshMaterial& first = mesh.file.Materials()[0];
    first.diffuse = {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(v & 0xFF) / 255.0f, 1.0f};
    first.ambient = first.diffuse;
  }
  device.SetFlag(RenderFlag::AlphaBlend, false);
  device.SetTransform(TransformKind::World, ToRenderMatrix(chip.worldMatrix));
  mesh.Draw(device);
}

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
  // With depth test and write off, the sky leaves no depth behind, so everything drawn later lies
  // in front of it.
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



int ChipMeshIndex(const Chip& chip) {
  const int kind = static_cast<int>(chip.bodyKind);
  if (kind < 0 || kind >= kMeshCount) return -1;
  if (chip.bodyKind == BodyKind::kCowl) {
    const int option = FloatToInt<int>(chip.option);
    // Cowl OPTION 1 to 5 picks kMeshCowl0 plus it: OPTION 3 gives kMeshCowl0 + 3, while 0, 6 or a
    // negative value give kMeshCowl0.
    return option >= 1 && option <= 5 ? kMeshCowl0 + option : kMeshCowl0;
  }
  if (chip.bodyKind == BodyKind::kJet) {
    const int option = FloatToInt<int>(chip.option);
    if (option == 1 || option == 2) return kMeshBalloon;
  }
  return kind;
}

void DrawLandAndChips(RenderDevice& device, bool textureAlpha) {
  DrawLand(device, textureAlpha);
  for (int i = 0; i < g_World.chipCount; ++i) {
    if (g_World.chips[i] != nullptr) DrawChip(device, *g_World.chips[i]);
  }
}
