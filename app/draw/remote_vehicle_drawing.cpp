// Remote vehicles, markers and flames on the device.
#include "app/draw/remote_vehicle_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>

#include "app/scene/camera.h"
#include "app/draw/chip_drawing.h"
#include "app/scene/scene_meshes.h"
#include "base/check.h"
#include "base/random.h"
#include "base/scalar_math.h"
#include "model/model_chips.h"
#include "net/net_play.h"
#include "physics/chip.h"
#include "platform/render/render_matrix.h"

namespace {

// The drawing's scratch: made once, so that a frame allocates nothing.
RemotePose& ScratchPose() {
  // The one pose every DrawRemoteVehicle call computes into, made on first use; each call
  // overwrites it, so its contents hold only until the next vehicle is computed.
  static const std::unique_ptr<RemotePose> pose = std::make_unique<RemotePose>();
  return *pose;
}

// The one flame list DrawRemoteJetEffects refills for each slot before drawing that slot's flames.
RemoteJetFlames& ScratchFlames() {
  static const std::unique_ptr<RemoteJetFlames> flames = std::make_unique<RemoteJetFlames>();
  return *flames;
}

// An index outside the table, or an empty holder, gives nullptr, which every caller tests before
// drawing.
MeshHolder* Mesh(int index) { return index >= 0 && index < kMeshCount ? g_Meshes[index].get() : nullptr; }

// A set flag picks the second mesh of a wheel, free wheel or jet, the balloon for a jet. A cowl's
// value 1 to 5 offsets from kMeshCowl0 (3 gives kMeshCowl0 + 3), and any other value, 0 included,
// gives kMeshCowl0. Unknown types draw as a plain chip.
int MeshFor(const RemoteChipDraw& chip) {
  switch (static_cast<ChipType>(chip.type)) {
    case ChipType::kCore: return kMeshCore;
    case ChipType::kChip: return kMeshChip;
    case ChipType::kRudder: return kMeshRudder;
    case ChipType::kHub: return kMeshHub;
    case ChipType::kWheel: return chip.flag ? kMeshWheelFast : kMeshWheel;
    case ChipType::kRlw: return chip.flag ? kMeshFreeWheelFast : kMeshFreeWheel;
    case ChipType::kTrim: return kMeshTrim;
    case ChipType::kJet: return chip.flag ? kMeshBalloon : kMeshJet;
    case ChipType::kWeight: return kMeshWeight;
    case ChipType::kCowl: return chip.value >= 1 && chip.value <= 5 ? kMeshCowl0 + chip.value : kMeshCowl0;
    case ChipType::kArm: return kMeshArm;
    case ChipType::kFrame: return kMeshFrame;
    case ChipType::kRudderF: return kMeshRudderFrame;
    case ChipType::kTrimF: return kMeshTrimFrame;
    default: return kMeshChip;
  }
}

// Meshes are shared, so the colour stays on the mesh until the next write. Ambient follows
// diffuse, and emissive changes only when asked, so chip drawing leaves it as it stood. A mesh
// without materials is left unchanged.
void SetFirstMaterial(MeshHolder& mesh, const ColorValue& diffuse, const ColorValue& emissive, bool setEmissive) {
  std::vector<MeshMaterial>& materials = mesh.file.Materials();
  if (materials.empty()) return;
  materials[0].diffuse = diffuse;
  materials[0].ambient = diffuse;
  if (setEmissive) materials[0].emissive = emissive;
}

void SetWorld(RenderDevice& device, const CameraState& camera, const Matrix4& m) {
  device.SetTransform(TransformKind::World, ToRenderMatrix(m * camera.worldTransform));
}

// A wheel's tyre: its scale from the value byte (effect × 6.3 in the upper six bits, option below).
bool TyreScale(std::uint8_t value, Vector3& scale) {
  // The upper six bits give 0..63, so f runs 0 to 10 before the clamp lifts it to at least 1.
  // Value 126 gives 126 >> 2 = 31 and 31 / 6.3 ≈ 4.92, with option 2, so the scale is (1, 4.92, 1)
  // and the tyre is drawn. Options 0 and 3 draw only when the upper bits are 7 or more, since 6 /
  // 6.3 clamps to 1.
  float f = static_cast<float>(value >> 2) / 6.3f;
  f = std::clamp(f, 1.0f, 10.0f);
  switch (value & 3) {
    case 1: scale = {0.75f, f, 0.75f}; return true;
    case 2: scale = {1.0f, f, 1.0f}; return true;
    case 0: scale = {0.51f, f, 0.51f}; return f > 1.0f;
    default: scale = {1.0f, 1.0f, 1.0f}; return f > 1.0f;
  }
}

void DrawChipPose(RenderDevice& device, const CameraState& camera, const RemoteChipDraw& chip) {
  const int meshIndex = MeshFor(chip);
  MeshHolder* mesh = Mesh(meshIndex);
  // A hidden chip, or one whose mesh is missing or unloaded, draws nothing, not even its tyre.
  if (mesh == nullptr || !mesh->file.Loaded() || chip.hidden) return;
  device.SetFlag(RenderFlag::AlphaBlend, false);
  Matrix4 m = chip.world;
  const auto type = static_cast<ChipType>(chip.type);
  if ((type == ChipType::kWheel || type == ChipType::kRlw)) {
    Vector3 scale;
    MeshHolder* tyre = Mesh(kMeshTyre);
    // The tyre goes first, its scale applied before the chip's matrix, in the chip's colour.
    if (TyreScale(chip.value, scale) && tyre != nullptr && tyre->file.Loaded()) {
      SetWorld(device, camera, Matrix4().Scale(scale) * m);
      SetFirstMaterial(*tyre, {chip.red, chip.green, chip.blue, 1.0f}, {}, false);
      tyre->Draw(device);
    }
  }
  // Only a flagged jet, drawn as the balloon, is scaled evenly by jetScale.
  if (type == ChipType::kJet && chip.flag) m = Matrix4().Scale({chip.jetScale, chip.jetScale, chip.jetScale}) * m;
  SetWorld(device, camera, m);
  SetFirstMaterial(*mesh, {chip.red, chip.green, chip.blue, 1.0f}, {}, false);
  mesh->Draw(device);
}

}  // namespace

Vector3 RemoteMarkerEye(const CameraState& camera, const ModelTables& tables) {
  // The first chip is used only when the table has one and it is set.
  if (camera.viewMode == kViewOnBoard && tables.chipCount > 0 && tables.chips[0] != nullptr) {
    return tables.chips[0]->position;
  }
  return camera.eye.eye;
}

void DrawRemoteVehicle(RenderDevice& device, NetPlay& net, const CameraState& camera, int slot,
                       const RemoteDrawOptions& options, std::uint32_t now) {
  if (slot < 0 || slot >= kRemoteSlotCount) return;
  RemotePose& pose = ScratchPose();
  // The guard lasts to the end of the function, so the session stays locked through the
  // computation and the drawing of every chip.
  std::lock_guard<std::mutex> guard(net.session.lock);
  ComputeRemotePose(net.remotePlayers->latest[slot], net.remotePlayers->previous[slot], now, options, pose);
  for (int i = 0; i < pose.count; ++i) DrawChipPose(device, camera, pose.chips[i]);
}

void DrawRemoteMarker(RenderDevice& device, NetPlay& net, const CameraState& camera, int slot, const Vector3& eye) {
  if (slot < 0 || slot >= kRemoteSlotCount) return;
  MeshHolder* marker = Mesh(kMeshUserMarker);
  Vector3 position;
  std::uint32_t colour;
  {
    // Here the lock covers only the copy. An empty slot (id or size 0) returns before any device
    // state changes.
    std::lock_guard<std::mutex> guard(net.session.lock);
    const RemotePlayer& latest = net.remotePlayers->latest[slot];
    if (latest.id == 0 || latest.size == 0) return;
    position = RemoteMarkerPosition(latest);
    colour = latest.colour;
  }
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetFlag(RenderFlag::Lighting, true);
  // At 30 units away the scale is 3, so the marker keeps a like size on screen. It never drops
  // below 0.1.
  const float scale = std::max(0.1f * (eye - position).Length(), 0.1f);
  Matrix4 billboard = camera.viewMatrix;
  // Zeroing the translation and inverting leaves the rotation that undoes the view's turn, so the
  // marker faces the viewer.
  billboard.m41 = billboard.m42 = billboard.m43 = 0.0f;
  billboard = billboard.Inverse();
  if (marker != nullptr && marker->file.Loaded()) {
    SetWorld(device, camera, Matrix4().Scale({scale, scale, scale}) * billboard * Matrix4::Translation(position));
    // The diffuse is black and the player's colour bytes, each divided by 255, go into the
    // emissive, so the marker shows that colour.
    SetFirstMaterial(*marker, {0.0f, 0.0f, 0.0f, 1.0f},
                     {static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(colour & 0xFF) / 255.0f, 1.0f},
                     true);
    marker->Draw(device);
  }
  device.SetFlag(RenderFlag::AlphaBlend, false);
}

void DrawRemoteVehicles(RenderDevice& device, NetPlay& net, const CameraState& camera, const RemoteDrawOptions& options,
                        std::uint32_t now, const Vector3& eye) {
  for (int slot = 0; slot < kRemoteSlotCount; ++slot) DrawRemoteVehicle(device, net, camera, slot, options, now);
  // Markers far to near, so that near ones blend over far ones.
  std::array<float, kRemoteSlotCount> distances;
  {
    std::lock_guard<std::mutex> guard(net.session.lock);
    for (int slot = 0; slot < kRemoteSlotCount; ++slot) {
      const RemotePlayer& l = net.remotePlayers->latest[slot];
      // Distances are measured to a point 1.2 above the highest point, at the anchor, and are at
      // least 1. Empty slots get one too, but no marker is drawn for them.
      const Vector3 top(l.anchor.x, l.highestY + 1.2f, l.anchor.z);
      distances[slot] = std::max((eye - top).Length(), 1.0f);
    }
  }
  std::array<int, kRemoteSlotCount> order;
  MarkerOrder(distances, order);
  for (const int slot : order) DrawRemoteMarker(device, net, camera, slot, eye);
}

int CompareFloatDescending(float a, float b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  // A NaN against a number gives 1 when a is the NaN, so the NaN goes after. The pair (3, 5) also
  // gives 1, which puts 5 ahead of 3.
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  if (a < b) return 1;
  if (a > b) return -1;
  return 0;
}

void MarkerOrder(std::span<const float> distances, std::span<int> order) {
  // The distances {2, 7, 7} give the order {1, 2, 0}.
  VANTOR_CHECK(order.size() == distances.size());
  std::iota(order.begin(), order.end(), 0);
  // Ties go by slot, so the order is that of a stable sort without the buffer std::stable_sort takes.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int byDistance = CompareFloatDescending(distances[a], distances[b]);
    // Slot a goes first when it is farther, or, at an equal distance (two NaNs included), when its
    // number is lower.
    return byDistance != 0 ? byDistance < 0 : a < b;
  });
}

void DrawRemoteJetEffects(RenderDevice& device, NetPlay& net, const CameraState& camera, bool jetRegulation) {
  MeshHolder* fire = Mesh(kMeshFire);
  RemoteJetFlames& flames = ScratchFlames();
  for (int slot = 0; slot < kRemoteSlotCount; ++slot) {
    {
      std::lock_guard<std::mutex> guard(net.session.lock);
      const RemotePlayer& latest = net.remotePlayers->latest[slot];
      // The continue leaves the block, so the guard unlocks before the next slot. Flames are drawn
      // after the lock is released.
      if (latest.id == 0) continue;
      ComputeRemoteJetFlames(latest, net.remotePlayers->previous[slot], flames);
    }
    for (int i = 0; i < flames.count; ++i) {
      SetFlameRenderState(device);
      const float scale = flames.flames[i].scale;
      // With the regulation off, or at scale 0, the state is still set for each flame but nothing
      // is drawn.
      if (jetRegulation && scale != 0.0f && fire != nullptr && fire->file.Loaded()) {
        // k in 0..99 maps to k × 2π / 100, so k = 25 gives a quarter turn about the flame's axis.
        // Each flame gets a fresh turn every time it is drawn.
        const int k = Rand() % 100;
        const float a = static_cast<float>(k) * 2.0f * kPi / 100.0f;
        SetWorld(device, camera,
                 Matrix4::Translation({0.0f, -0.32f, 0.0f}).Scale({0.5f, scale, 0.5f}).RotateY(a) *
                     flames.flames[i].world);
        fire->Draw(device);
      }
      device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
  }
}
