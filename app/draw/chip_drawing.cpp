/*
 * Draws the world's bodies for a frame through the shared meshes of g_Meshes. DrawWorld walks the
 * chips in the world's order and collects neighbours that share a copy-drawable mesh and a colour
 * in g_ChipRun, sending each run as one DrawCopies call. Land, balloons, wheels and chips whose
 * mesh cannot draw as copies go through DrawChip one at a time. After the chips come the balls,
 * the land chip and the shadows gathered in g_FrameShadows. Every body transform ends with the
 * camera's world transform, and every draw first writes its colours into the shared materials.
 * Flames and flashes use SetFlameRenderState's additive blend, which DrawJetEffect sets back at
 * its end.
 */
#include "app/draw/chip_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_matrix.h"
#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "app/draw/shadows.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "base/random.h"
#include "base/scalar_math.h"
#include "physics/world.h"

namespace {

constexpr float kLandDrop = -0.01f;  // the land is drawn this far below its collision surface
constexpr std::uint8_t kLandAlphaRef = 0x66;
constexpr float kFlameDrop = -0.32f;          // the flame starts this far below the jet's centre
constexpr float kFlamePerPower = 0.0005f;     // flame length per unit of |POWER|
constexpr float kFlameMaxLength = 2.5f;
constexpr float kFlashPerEnergy = 8e-6f;      // arm flash size² per unit of the arm's full energy
constexpr float kFlashEnergyLimit = 0.1f;     // an arm at or below this energy fired this frame

// The shadows of the main pass.
ShadowBatch g_FrameShadows;

// Chips next to one another in the world's order that are drawn alike (one mesh of one opaque subset,
// one colour, nothing added per chip) go to the device as one draw, their vertices taken to the world
// here: the same triangles in the same order as one draw per chip.
struct ChipRun {
  // -1 while no run is open, so the first run-drawable chip always starts one.
  int mesh = -1;
  // Compared with ==, so only the exact same COLOR extends a run.
  float color = 0.0f;
  std::vector<const Chip*> chips;
  // Scratch buffers kept between runs: transforms is rebuilt for each run and vertices is handed
  // to DrawCopies.
  std::vector<Matrix4> transforms;
  std::vector<MeshVertex> vertices;
};
ChipRun g_ChipRun;

int Option(const Chip& chip) { return FloatToInt<int>(chip.option); }

bool IsBalloon(const Chip& chip) {
  const int option = Option(chip);
  return chip.bodyKind == BodyKind::kJet && (option == 1 || option == 2);
}

// The scale of a balloon: the cube root of its power, at least 0.5.
float BalloonScale(const Chip& chip) {
  // Power 1000 gives 0.2 × 10 = 2.0; any |POWER| below 15.625 gives the floor of 0.5.
  return std::max(0.2f * std::cbrt(std::fabs(chip.power)), 0.5f);
}

// COLOR (0xRRGGBB held as a float) as a diffuse colour with full alpha.
ColorValue ChipColor(const Chip& chip, float factor) {
  // factor scales every channel: 0x00FF00 with factor 0.5 gives (0, 0.5, 0, 1).
  const auto v = FloatToInt<std::uint32_t>(chip.color);
  return {factor * static_cast<float>((v >> 16) & 0xFF) / 255.0f,
          factor * static_cast<float>((v >> 8) & 0xFF) / 255.0f, factor * static_cast<float>(v & 0xFF) / 255.0f,
          1.0f};
}

void SetMaterialColor(MeshHolder& mesh, std::size_t index, const ColorValue& color) {
  std::vector<MeshMaterial>& materials = mesh.file.Materials();
  if (index >= materials.size()) return;
  materials[index].diffuse = color;
  materials[index].ambient = color;
}

Matrix4 DirectionTurn(const Chip& chip) {
  // DIRECTION 1 to 3 turns the chip by that many quarter turns about Y (2 gives 180 degrees); any
  // other value leaves it unturned.
  if (chip.direction >= 1 && chip.direction <= 3) {
    return Matrix4::Identity().RotateY(static_cast<float>(chip.direction) * 0.5f * kPi);
  }
  return Matrix4::Identity();
}

// The mesh a chip is drawn with when it can join a run; -1 when it is drawn alone (the land, balloons,
// wheels with their tyres) or not at all.
int RunMesh(const Chip& chip, float frameTime, const ChipDrawOptions& options) {
  // A hidden cowl or ghost returns -1, so any open run is drawn first and DrawChip then draws
  // nothing for it.
  if (chip.bodyKind == BodyKind::kCowl && !options.showCowl) return -1;
  if (chip.ghost >= 1 && !options.showGhost) return -1;
  if (chip.bodyKind == BodyKind::kLand || chip.bodyKind == BodyKind::kWheel || chip.bodyKind == BodyKind::kRlw ||
      IsBalloon(chip)) {
    return -1;
  }
  const int index = ChipMeshIndex(chip, frameTime);
  if (index < 0 || !g_Meshes[index] || !g_Meshes[index]->copy.Attached() ||
      !DeviceMesh::DrawsAsCopies(g_Meshes[index]->file.Data())) {
    return -1;
  }
  return index;
}

void DrawRun(RenderDevice& device, const BodyDrawRecords& records, ChipRun& run, float frameTime,
             const ChipDrawOptions& options) {
  if (run.chips.size() == 1) {
    DrawChip(device, records, *run.chips[0], frameTime, options);
  } else if (!run.chips.empty()) {
    MeshHolder& mesh = *g_Meshes[run.mesh];
    run.transforms.clear();
    // Each copy gets its direction turn and world matrix, while the camera's transform is set once
    // as the device's world transform; this gives the same product DrawChip builds per chip.
    for (const Chip* chip : run.chips) run.transforms.push_back(DirectionTurn(*chip) * chip->worldMatrix);
    device.SetTransform(TransformKind::World, ToRenderMatrix(records.camera.worldTransform));
    // The first chip's colour stands for the run, since DrawWorld only adds chips with an equal
    // COLOR.
    SetMaterialColor(mesh, 0, ChipColor(*run.chips[0], 1.0f));
    device.SetFlag(RenderFlag::AlphaBlend, false);
    mesh.copy.DrawCopies(device, mesh.file.Data(), run.transforms, run.vertices, mesh.file.useMaterials);
  }
  // The run is emptied and closed even when it held nothing, so DrawWorld can call this at any
  // break.
  run.chips.clear();
  run.mesh = -1;
}

void DrawLand(RenderDevice& device, const BodyDrawRecords& records, const ChipDrawOptions& options) {
  RefreshLandDeviceMesh(device);  // a land loaded without the device is made anew before it is drawn
  const LoadedLand& land = records.land;
  if (land.mesh == nullptr || !g_LandDeviceMesh.Attached()) return;
  const Matrix4 world = Matrix4::Translation(Vector3(0.0f, kLandDrop, 0.0f)) * records.camera.worldTransform;
  device.SetTransform(TransformKind::World, ToRenderMatrix(world));
  if (options.textureAlpha) {
    device.SetAlphaTest(CompareFunc::GreaterEqual, kLandAlphaRef);
    device.SetFlag(RenderFlag::AlphaTest, true);
  }
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetCullMode(CullMode::CounterClockwise);
  g_LandDeviceMesh.Draw(device, land.mesh->Data(), true, true, land.mesh->useMaterials);
  // The second pass culls the other winding, so the faces skipped above are blended over the
  // picture without writing depth.
  if (options.showBackFaces) {
    device.SetFlag(RenderFlag::DepthWrite, false);
    device.SetFlag(RenderFlag::AlphaBlend, true);
    device.SetCullMode(CullMode::Clockwise);
    g_LandDeviceMesh.Draw(device, land.mesh->Data(), true, true, land.mesh->useMaterials);
  }
  device.SetFlag(RenderFlag::AlphaBlend, false);
  device.SetFlag(RenderFlag::AlphaTest, false);
}

}  // namespace

bool SpinsFast(const Chip& chip, float frameTime) {
  // Only a WHEEL or RLW with its own joint slot can spin fast.
  if ((chip.bodyKind != BodyKind::kWheel && chip.bodyKind != BodyKind::kRlw) || chip.ownSlot == nullptr) return false;
  const Vector3 a = chip.ownSlot->axis.TransformCoord(chip.rotation);
  const Vector3& w = chip.angularVelocity;
  // s is the length of the angular velocity multiplied component by component with the joint axis
  // turned into the world. The test is s × frameTime > 60 degrees, so at a frameTime of 1/30 the
  // limit is 10π, about 31.4 per second.
  const float s = Vector3(w.x * a.x, w.y * a.y, w.z * a.z).Length();
  return s > kPi / (3.0f * frameTime);
}

int ChipMeshIndex(const Chip& chip, float frameTime) {
  const int kind = static_cast<int>(chip.bodyKind);
  if (kind < 0 || kind >= kMeshCount) return -1;
  if (chip.bodyKind == BodyKind::kCowl) {
    const int option = Option(chip);
    return option >= 1 && option <= 5 ? kMeshCowl0 + option : kMeshCowl0;
  }
  if (IsBalloon(chip)) return kMeshBalloon;
  if (SpinsFast(chip, frameTime)) return chip.bodyKind == BodyKind::kWheel ? kMeshWheelFast : kMeshFreeWheelFast;
  return kind;
}

void DrawChip(RenderDevice& device, const BodyDrawRecords& records, const Chip& chip, float frameTime,
              const ChipDrawOptions& options) {
  if (chip.bodyKind == BodyKind::kCowl && !options.showCowl) return;
  if (chip.ghost >= 1 && !options.showGhost) return;
  if (chip.bodyKind == BodyKind::kLand) {
    DrawLand(device, records, options);
    return;
  }
  const int index = ChipMeshIndex(chip, frameTime);
  // Unlike a run, a single chip only needs an attached mesh, not one that draws as copies.
  if (index < 0 || !g_Meshes[index] || !g_Meshes[index]->copy.Attached()) return;
  MeshHolder& mesh = *g_Meshes[index];
  const Matrix4 world = DirectionTurn(chip) * chip.worldMatrix * records.camera.worldTransform;
  device.SetTransform(TransformKind::World, ToRenderMatrix(world));
  SetMaterialColor(mesh, 0, ChipColor(chip, 1.0f));
  device.SetFlag(RenderFlag::AlphaBlend, false);
  if (IsBalloon(chip)) {
    const float b = BalloonScale(chip);
    device.SetTransform(TransformKind::World, ToRenderMatrix(Matrix4::Identity().Scale(Vector3(b, b, b)) * world));
    mesh.Draw(device);
    return;
  }
  mesh.Draw(device);

  if (chip.bodyKind != BodyKind::kWheel && chip.bodyKind != BodyKind::kRlw) return;
  // EFFECT, held between 1 and 10, stretches the tyre along Y.
  const float e = std::clamp(chip.effect, 1.0f, 10.0f);
  const int option = Option(chip);
  // There is no tyre for OPTION 0 or 3 and up at EFFECT 1 or less. OPTION 0 with EFFECT 3 gets a
  // tyre 0.51 wide and 3 tall, and OPTION 3 with EFFECT 3 keeps the wheel's own transform.
  if (option != 1 && option != 2 && !(e > 1.0f)) return;
  const float width = option == 0 ? 0.51f : option == 1 ? 0.75f : option == 2 ? 1.0f : 0.0f;
  Matrix4 tyre = world;
  if (width > 0.0f) tyre = Matrix4::Identity().Scale(Vector3(width, e, width)) * world;
  if (!g_Meshes[kMeshTyre]) return;
  device.SetTransform(TransformKind::World, ToRenderMatrix(tyre));
  g_Meshes[kMeshTyre]->Draw(device);
}

void DrawBall(RenderDevice& device, const BodyDrawRecords& records, const Chip& ball) {
  if (!g_Meshes[kMeshBall] || !g_Meshes[kMeshBall]->copy.Attached()) return;
  MeshHolder& mesh = *g_Meshes[kMeshBall];
  const float s = ball.size.x;
  const Matrix4 world =
      Matrix4::Identity().Scale(Vector3(s, s, s)) * ball.worldMatrix * records.camera.worldTransform;
  device.SetTransform(TransformKind::World, ToRenderMatrix(world));
  // Material 1 gets the full colour and material 0 half of it.
  SetMaterialColor(mesh, 1, ChipColor(ball, 1.0f));
  SetMaterialColor(mesh, 0, ChipColor(ball, 0.5f));
  device.SetFlag(RenderFlag::AlphaBlend, false);
  mesh.Draw(device);
}

void SetFlameRenderState(RenderDevice& device) {
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetCullMode(CullMode::None);
  device.SetFlag(RenderFlag::Specular, false);
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetFlag(RenderFlag::DepthWrite, false);
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::One);
}

void DrawJetEffect(RenderDevice& device, const BodyDrawRecords& records, const Chip& chip, const World& world,
                   const ChipDrawOptions& options) {
  SetFlameRenderState(device);

  const int option = Option(chip);
  // A flame needs jet regulation on, a jet with non-zero POWER, a root and OPTION 0 (balloons have
  // none); otherwise an arm may flash instead.
  if (options.jetRegulation && chip.bodyKind == BodyKind::kJet && chip.power != 0.0f && chip.root != nullptr &&
      option == 0) {
    // POWER 2000 gives 0.0005 × 2000 = 1.0; POWER of 5000 and more reaches the cap of 2.5.
    float length = std::min(kFlamePerPower * std::fabs(chip.power), kFlameMaxLength);
    const Chip* first = world.chipCount > 0 ? world.chips[0] : nullptr;
    // A jet whose root is not the first chip and is no longer in the tree draws with the power it
    // had when released.
    if (chip.root != first && chip.root->state != ChipState::kInTree) {
      length = std::min(kFlamePerPower * std::fabs(chip.releasedPower), kFlameMaxLength);
    }
    // A number from 0 to 99 turns the flame about its axis by k × 3.6 degrees, so each frame draws
    // it at a new angle.
    const int k = Rand() % 100;
    Matrix4 m = Matrix4::Translation(Vector3(0.0f, kFlameDrop, 0.0f))
                    .Scale(Vector3(0.5f, length, 0.5f))
                    .RotateY(static_cast<float>(k) * 2.0f * kPi / 100.0f);
    // Negative POWER turns the flame half a turn about X so it points the other way.
    if (chip.power < 0.0f) m = m.RotateX(kPi);
    m = m * chip.worldMatrix * records.camera.worldTransform;
    if (g_Meshes[kMeshFire]) {
      device.SetTransform(TransformKind::World, ToRenderMatrix(m));
      g_Meshes[kMeshFire]->Draw(device);
    }
  } else if (chip.type == ChipType::kArm && chip.power != 0.0f && chip.armEnergy <= kFlashEnergyLimit) {
    // An armEnergyMax of 500000 gives sqrt(4) = 2, which the scales below make 1.2 × 1.2 × 4.
    const float q = std::min(std::sqrt(std::fabs(kFlashPerEnergy * chip.armEnergyMax)), kFlameMaxLength);
    const int k = Rand() % 100;
    Matrix4 m = Matrix4::Translation(Vector3(0.0f, 0.0f, 0.3f))
                    .Scale(Vector3(0.6f * q, 0.6f * q, 2.0f * q))
                    .RotateZ(static_cast<float>(k) * 2.0f * kPi / 100.0f)
                    .RotateY(static_cast<float>(chip.direction) * 0.5f * kPi);
    m = m * chip.worldMatrix * records.camera.worldTransform;
    if (g_Meshes[kMeshFire2]) {
      device.SetTransform(TransformKind::World, ToRenderMatrix(m));
      g_Meshes[kMeshFire2]->Draw(device);
    }
  }
  // Only the blend function is set back; lighting, cull, specular, blending and depth write stay
  // as the flame state left them.
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
}

void DrawWorld(RenderDevice& device, const World& world, const BodyDrawRecords& records,
               const ChipDrawOptions& options) {
  ChipRun& run = g_ChipRun;
  for (int i = 0; i < world.chipCount; ++i) {
    if (world.chips[i] == nullptr) continue;
    const Chip& chip = *world.chips[i];
    const int mesh = RunMesh(chip, world.frameTime, options);
    // An open run is drawn when this chip cannot join it or differs in mesh or COLOR, which keeps
    // the world's order.
    if (mesh < 0 || mesh != run.mesh || chip.color != run.color) {
      DrawRun(device, records, run, world.frameTime, options);
    }
    if (mesh < 0) {
      DrawChip(device, records, chip, world.frameTime, options);
      continue;
    }
    run.mesh = mesh;
    run.color = chip.color;
    run.chips.push_back(&chip);
  }
  DrawRun(device, records, run, world.frameTime, options);
  for (int i = 0; i < world.objectCount; ++i) {
    if (world.objects[i] != nullptr) DrawBall(device, records, *world.objects[i]);
  }
  // The land chip comes after the balls and reaches DrawLand through DrawChip.
  if (world.landChip != nullptr) DrawChip(device, records, *world.landChip, world.frameTime, options);
  const LandMesh* land = world.landMesh;
  // Shadows are gathered only after every body is drawn, against the world's land mesh, and drawn
  // in one call.
  BeginShadows(g_FrameShadows, land);
  for (int i = 0; i < world.chipCount; ++i) {
    if (world.chips[i] != nullptr) AddChipShadow(g_FrameShadows, *world.chips[i], land, options);
  }
  for (int i = 0; i < world.objectCount; ++i) {
    if (world.objects[i] != nullptr) AddChipShadow(g_FrameShadows, *world.objects[i], land, options);
  }
  DrawShadows(device, records.camera, g_FrameShadows);
}

void DrawOtherChips(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                    const ChipDrawOptions& options) {
  // The on-board view leaves out every chip whose root is the world's first chip.
  const Chip* first = world.chipCount > 0 ? world.chips[0] : nullptr;
  for (int i = 0; i < world.chipCount; ++i) {
    const Chip* chip = world.chips[i];
    if (chip != nullptr && chip->root != first) DrawChip(device, records, *chip, world.frameTime, options);
  }
}

void DrawObjects(RenderDevice& device, const World& world, const BodyDrawRecords& records) {
  for (int i = 0; i < world.objectCount; ++i) {
    if (world.objects[i] != nullptr) DrawBall(device, records, *world.objects[i]);
  }
}

void DrawJetEffects(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                    const ChipDrawOptions& options) {
  for (int i = 0; i < world.chipCount; ++i) {
    if (world.chips[i] != nullptr) DrawJetEffect(device, records, *world.chips[i], world, options);
  }
}
