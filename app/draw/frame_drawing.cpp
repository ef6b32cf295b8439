/*
 * Draws one frame: reads the course, replay, camera, model tables and world into the HUD and
 * instrument inputs, runs the scenario and model scripts, then issues the 3D passes in a fixed
 * order before the instruments and HUD text. Each pass sets the device flags it needs and several
 * restore the shared defaults afterwards, so later passes rely on that order. FrameDrawingState
 * carries what outlives a frame: the billboard vector reused as scratch by every particle pool and
 * by the tracers, the wave counter, the view-menu flag and the gathered checkpoints. Mesh
 * materials in g_Meshes are edited in place before each draw, so colours and alphas persist on the
 * shared meshes until overwritten.
 */
#include "app/draw/frame_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/render/render_matrix.h"
#include "app/scene/camera.h"
#include "app/draw/line_drawing.h"
#include "app/draw/remote_vehicle_drawing.h"
#include "app/frame/frame_state.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "model/course_state.h"
#include "model/key_stepping.h"
#include "model/log_replay.h"
#include "model/model_tables.h"
#include "model/model_variables.h"
#include "physics/chip.h"
#include "physics/effect_pools.h"
#include "base/float_to_int.h"
#include "physics/regulation.h"
#include "base/scalar_math.h"
#include "physics/water.h"
#include "physics/world.h"
#include "platform/settings/app_settings.h"

namespace {

constexpr float kWaterTileStep = 1200.0f;  // metres between water tiles
constexpr float kWaterSnap = 60.0f;        // the tiles follow the eye in steps of this
// The number of tiles across is the clamped fog level divided by this, so the water reaches about
// as far as the fog.
constexpr float kWaterPerTile = 600.0f;    // fog distance per tile across
// Tracer samples per bullet: 8 when the bullet flies along the line of sight, up to 108 when it
// crosses it (see GatherTracers).
constexpr int kMinTracerSamples = 8;
constexpr int kMaxTracerSamples = 108;

// Ambient takes the camera tint and diffuse colour is zeroed, so only ambient light colours the
// particles; both alphas are kept because DrawBillboard writes diffuse alpha per particle.
void SetMaterialsForParticles(int mesh, const Tint& tint) {
  if (!g_Meshes[mesh]) return;
  for (MeshMaterial& m : g_Meshes[mesh]->file.Materials()) {
    m.ambient = {tint.r, tint.g, tint.b, m.ambient[3]};
    m.diffuse = {0.0f, 0.0f, 0.0f, m.diffuse[3]};
  }
}

// Only material 0 is touched; smoke calls this before every billboard so each particle gets its
// own colour on the shared mesh.
void SetFirstAmbient(int mesh, float r, float g, float b) {
  if (!g_Meshes[mesh] || g_Meshes[mesh]->file.Materials().empty()) return;
  MeshMaterial& m = g_Meshes[mesh]->file.Materials()[0];
  m.ambient = {r, g, b, m.ambient[3]};
}

// The billboard's turn: the view's inverse without its translation, so the mesh faces the camera.
Matrix4 FacingCamera(const CameraState& camera) {
  Matrix4 inverse = camera.viewMatrix.Inverse();
  // The fourth row holds the translation in these matrices, which are composed left to right
  // ending in Translation; zeroing it leaves only the inverse rotation.
  inverse.m41 = inverse.m42 = inverse.m43 = 0.0f;
  return inverse;
}

void DrawBillboard(RenderDevice& device, const CameraState& camera, MeshHolder& mesh, const Matrix4& facing,
                   const BillboardEntry& e, float angle, float alpha) {
  // Spin about local Z by `angle`, scale, turn to face the camera, move to the particle, then
  // apply the camera's world transform.
  const Matrix4 world = Matrix4::Identity().RotateZ(angle).Scale(Vector3(e.size, e.size, e.size)) * facing *
                        Matrix4::Translation(Vector3(e.x, e.y, e.z)) * camera.worldTransform;
  device.SetTransform(TransformKind::World, ToRenderMatrix(world));
  // The alpha stays in the shared mesh's material 0 until the next billboard overwrites it.
  if (!mesh.file.Materials().empty()) mesh.file.Materials()[0].diffuse[3] = alpha;
  mesh.Draw(device);
}

// Returns how many entries were stored, at most kBillboardCapacity; `out` is cleared first, so
// each call replaces the previous pool's entries.
int GatherParticles(const ParticleList& list, std::vector<BillboardEntry>& out, bool squareLife,
                    DustLoudness* dust) {
  out.clear();
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    const Particle& p = list.records[i];
    // The negated test also skips NaN lives.
    if (!(p.life > 0.0f)) continue;
    if (dust != nullptr) dust->Add(p.life);
    // `continue` rather than `break`, so the dust loudness still sums every live particle beyond
    // capacity.
    if (static_cast<int>(out.size()) >= kBillboardCapacity) continue;
    // With squareLife a life of 0.5 gives alphaBase 0.25, so smoke fades faster than dust and
    // splash.
    out.push_back({p.position.x, p.position.y, p.position.z, p.size, squareLife ? p.life * p.life : p.life,
                   p.color[0], p.color[1], p.color[2], static_cast<std::int32_t>(i)});
  }
  return static_cast<int>(out.size());
}

void SetParticleStates(RenderDevice& device, std::uint32_t ambient) {
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetAmbient(ambient);
  device.SetFlag(RenderFlag::DepthWrite, false);
}

// The three pools share state.billboards one after another; the dust loudness goes to the sound
// even when no dust is drawn or the dust mesh is missing.
void DrawParticles(RenderDevice& device, const EffectPools& pools, const CameraState& camera, FrameDrawingState& state,
                   DustSound& sound) {
  device.SetTransform(TransformKind::World, RenderMatrix{});
  const Matrix4 facing = FacingCamera(camera);
  std::vector<BillboardEntry>& list = state.billboards;

  DustLoudness dust;
  const int dustCount = GatherParticles(pools.dust, list, false, &dust);
  sound.UpdateDustVolume(dust);
  if (dustCount > 0 && g_Meshes[kMeshDust]) {
    SetParticleStates(device, 0x00444444);
    SetMaterialsForParticles(kMeshDust, camera.tint);
    SetMaterialsForParticles(kMeshSplash, camera.tint);
    SetMaterialsForParticles(kMeshJetEffect, camera.tint);
    for (const BillboardEntry& e : list) {
      // Dust turns with its life as well as its slot: index 4, life 0.5 gives 5 rad and alpha
      // 0.15.
      DrawBillboard(device, camera, *g_Meshes[kMeshDust], facing, e, static_cast<float>(e.index) + 2.0f * e.alphaBase,
                    0.3f * e.alphaBase);
    }
  }
  if (GatherParticles(pools.splash, list, false, nullptr) > 0 && g_Meshes[kMeshSplash]) {
    SetParticleStates(device, 0xFFFFFFFF);
    for (const BillboardEntry& e : list) {
      DrawBillboard(device, camera, *g_Meshes[kMeshSplash], facing, e, static_cast<float>(e.index),
                    0.3f * e.alphaBase);
    }
  }
  if (GatherParticles(pools.smoke, list, true, nullptr) > 0 && g_Meshes[kMeshSplash] && g_Meshes[kMeshJetEffect]) {
    SetParticleStates(device, 0xFFFFFFFF);
    for (const BillboardEntry& e : list) {
      // Smoke at or below the water level uses the splash mesh, above it the jet-effect mesh.
      const int mesh = e.y <= g_WaterLevel ? kMeshSplash : kMeshJetEffect;
      SetFirstAmbient(mesh, e.r, e.g, e.b);
      DrawBillboard(device, camera, *g_Meshes[mesh], facing, e, static_cast<float>(e.index), 0.3f * e.alphaBase);
    }
  }
  // Restores depth writes, scene ambient, lighting, light 0 and opaque drawing for what follows.
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetAmbient(kSceneAmbient);
  device.SetFlag(RenderFlag::Lighting, true);
  device.EnableLight(0, true);
  device.SetFlag(RenderFlag::AlphaBlend, false);
}

// Tracers use additive blending (SrcAlpha, One) with no culling and no depth writes; the states
// after the draw are restored whether or not anything was drawn.
void DrawTracers(RenderDevice& device, const BulletList& bullets, const CameraState& camera, FrameDrawingState& state) {
  GatherTracers(bullets, camera.eye.eye, state.billboards);
  if (!state.billboards.empty() && g_Meshes[kMeshBullet]) {
    device.SetFlag(RenderFlag::AlphaBlend, true);
    device.SetAmbient(0xFFFFFFFF);
    device.SetFlag(RenderFlag::DepthWrite, false);
    device.SetFlag(RenderFlag::Lighting, true);
    device.SetCullMode(CullMode::None);
    device.SetFlag(RenderFlag::Specular, false);
    device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::One);
    const Matrix4 facing = FacingCamera(camera);
    for (const BillboardEntry& e : state.billboards) {
      DrawBillboard(device, camera, *g_Meshes[kMeshBullet], facing, e, static_cast<float>(e.index), e.alphaBase);
    }
  }
  device.SetCullMode(CullMode::CounterClockwise);
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  device.SetFlag(RenderFlag::DepthWrite, true);
  device.SetAmbient(kSceneAmbient);
  device.SetFlag(RenderFlag::Lighting, true);
  device.EnableLight(0, true);
  device.SetFlag(RenderFlag::AlphaBlend, false);
}

void DrawExternalForces(RenderDevice& device, const ModelTables& tables) {
  for (int i = 0; i < tables.chipCount; ++i) {
    const Chip* chip = tables.chips[i];
    if (chip == nullptr) continue;
    // Only root chips get the three axis lines, each through the centre of mass,
    // 2*(treeRadius+0.3) long and turned by the chip's rotation.
    if (chip->parent == nullptr) {
      const Vector3 c = chip->centreOfMass;
      const float s = chip->treeRadius + 0.3f;
      const Vector3 axes[3] = {Vector3(s, 0, 0), Vector3(0, s, 0), Vector3(0, 0, s)};
      for (const Vector3& e : axes) {
        const Vector3 r = e.TransformByMatrix3(Matrix3::FromMatrix4(chip->rotation));
        DrawLine3D(device, c - r, c + r, 0xFFDDDDDD);
      }
    }
    const Vector3& a = chip->externalImpulse;
    // Length grows with the log of the impulse: a magnitude of about 1.718 gives 0.5.
    DrawLine3D(device, chip->position,
               chip->position + a.NormalizeSafe() * (0.5f * std::log(1.0f + a.Length())), 0xFF0000FF);
    // The contact count is clamped to the array size before reading contacts.
    for (int k = 0; k < std::min(chip->contactCount, Chip::kMaxContacts); ++k) {
      const ContactEntry& contact = chip->contacts[k];
      Vector3 f = contact.frictionImpulse;
      // Only the first contact's friction is divided by g_Substeps before the 0.08 scale.
      if (k == 0) f = f * (1.0f / static_cast<float>(g_Substeps));
      DrawLine3D(device, contact.point, contact.point + f * 0.08f, 0xFFFF0000);
      const Vector3& n = contact.normalImpulse;
      DrawLine3D(device, contact.point, contact.point + n.NormalizeSafe() * (0.5f * std::log(1.0f + n.Length())),
                 0xFF00FF00);
    }
  }
}

// Water blends without depth writes, so passes drawn later still show through it; waveFrame
// advances even when the water mesh is missing.
void DrawWater(RenderDevice& device, const CameraState& camera, FrameDrawingState& state, float fogLevel) {
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  device.SetCullMode(CullMode::None);
  device.SetFlag(RenderFlag::Specular, false);
  device.SetFlag(RenderFlag::DepthWrite, false);
  if (g_Meshes[kMeshWater]) {
    // Two degrees per frame: the tiles sway up to one unit in x over a 180-frame cycle.
    const float wobble = std::sin(static_cast<float>(state.waveFrame) * 2.0f * kDegreesToRadians);
    for (const Vector3& c : WaterTileCentres(camera.eye.eye, fogLevel)) {
      const Matrix4 world = Matrix4::Identity().Scale(Vector3(2.0f, 1.0f, 2.0f)) *
                            Matrix4::Translation(Vector3(c.x + wobble, g_WaterLevel, c.z)) * camera.worldTransform;
      device.SetTransform(TransformKind::World, ToRenderMatrix(world));
      g_Meshes[kMeshWater]->Draw(device);
    }
  }
  ++state.waveFrame;
}

// Uniform scale of 0.2*radius (radius 10 gives 2), then rotations about X, Y and Z in degrees,
// then the centre.
Matrix4 RingMatrix(const CameraState& camera, float radius, const Vector3& angles, const Vector3& centre) {
  const float s = 0.2f * radius;
  return Matrix4::Identity()
             .Scale(Vector3(s, s, s))
             .RotateX(angles.x * kDegreesToRadians)
             .RotateY(angles.y * kDegreesToRadians)
             .RotateZ(angles.z * kDegreesToRadians) *
         Matrix4::Translation(centre) * camera.worldTransform;
}

// Needs g_Meshes[kMeshCheckPoint] non-null, which the caller checks; ambient is set equal to
// diffuse.
void DrawRing(RenderDevice& device, const Matrix4& world, float r, float g, float b, float a) {
  MeshHolder& mesh = *g_Meshes[kMeshCheckPoint];
  if (!mesh.file.Materials().empty()) {
    MeshMaterial& m = mesh.file.Materials()[0];
    m.diffuse = {r, g, b, a};
    m.ambient = m.diffuse;
  }
  device.SetTransform(TransformKind::World, ToRenderMatrix(world));
  mesh.Draw(device);
}

void DrawRingsAndCheckpoints(RenderDevice& device, const CameraState& camera, std::span<const RingDraw> rings,
                             std::span<const CheckpointDraw> checkpoints, int nextCheckpoint) {
  if (!g_Meshes[kMeshCheckPoint]) return;
  for (const RingDraw& ring : rings) {
    if (ring.state == 0) continue;
    // State 1 draws at alpha 0.2; any state other than 0 and 1 draws at 0.7.
    DrawRing(device, RingMatrix(camera, ring.radius, ring.angles, ring.centre), ring.r, ring.g, ring.b,
             ring.state == 1 ? 0.2f : 0.7f);
  }
  for (int k = 0; k < static_cast<int>(checkpoints.size()); ++k) {
    const CheckpointDraw& c = checkpoints[k];
    const Matrix4 world = RingMatrix(camera, c.radius, c.angles, c.centre);
    // An out-of-range nextCheckpoint leaves every checkpoint white and faint.
    if (k == nextCheckpoint) {
      DrawRing(device, world, 0.0f, 0.3f, 1.0f, 0.7f);
    } else {
      DrawRing(device, world, 1.0f, 1.0f, 1.0f, 0.2f);
    }
  }
}

// The current course (none when its number is out of range), its checkpoints gathered into `state`.
const GameCourse* GatherCheckpoints(const CourseState& course, FrameDrawingState& state) {
  state.checkpoints.clear();
  // Course numbers 1..kMaxCourses index gameCourses directly; 0 or anything outside means no
  // course.
  const GameCourse* current = course.currentCourse > 0 && course.currentCourse <= kMaxCourses
                                  ? &course.gameCourses[course.currentCourse]
                                  : nullptr;
  // The stored count is clamped to 0..kMaxCheckpoints before the arrays are read.
  const int count = current != nullptr ? std::clamp(current->count, 0, kMaxCheckpoints) : 0;
  for (int k = 0; k < count; ++k) {
    state.checkpoints.push_back({current->centre[k], current->orientation[k], current->radius[k]});
  }
  return current;
}

// What the HUD and the instruments show of the records and the world, read once as the frame starts,
// before the scripts run.
void ReadRecords(const DrawingRecords& r, const World& world, FrameDrawingState& state, FrameDrawingInputs& in) {
  const GameCourse* course = GatherCheckpoints(r.course, state);
  const int checkpointCount = static_cast<int>(state.checkpoints.size());
  const Chip* chip0 = r.tables.chipCount > 0 ? r.tables.chips[0] : nullptr;
  in.chipOptions.jetRegulation = world.regulation.jet != 0;

  HudState& hud = in.hud;
  // An out-of-range course number reaches the HUD as 0, which hides the course timer.
  hud.currentCourse = course != nullptr ? r.course.currentCourse : 0;
  hud.courseTime = r.course.courseTime;
  hud.countdown = r.course.countdown;
  hud.nextCheckpoint = r.course.nextCheckpoint;
  hud.checkpointCount = checkpointCount;
  if (course != nullptr) {
    // The name array need not be null-terminated; strnlen stops at its size.
    hud.courseName = std::string_view(course->name.data(), strnlen(course->name.data(), course->name.size()));
  }
  hud.landSum = static_cast<std::uint32_t>(r.land.sum);
  hud.gameFileSum = static_cast<std::uint32_t>(r.course.gameFileSum);
  hud.replayState = r.replay.state;
  hud.replayFrame = r.replay.frame;
  hud.jetTotal = r.frame.jetTotal;
  hud.viewMode = r.camera.viewMode;
  hud.frameTime = world.frameTime;
  hud.regulation = world.regulation;
  hud.chip0Height = chip0 != nullptr ? chip0->position.y : 0.0f;
  hud.variables =
      std::span<const ModelVariable>(r.tables.variables.data(), static_cast<std::size_t>(r.tables.variableCount));
  hud.modelScriptKind = r.tables.scriptKind == kModelScriptKindLua ? kScriptKindLua : kScriptKindScript;
  hud.modelScriptText = r.tables.scriptText;

  InstrumentInputs& instruments = in.instruments;
  instruments.regulation = world.regulation;
  instruments.zoom = r.camera.zoom;
  instruments.fogColor = {r.camera.fogColor[0], r.camera.fogColor[1], r.camera.fogColor[2]};
  // Example: a frame time of 0.03 with 10 substeps gives 0.003 per substep.
  instruments.substepTime = world.frameTime / static_cast<float>(world.substeps);
  instruments.chip0 = chip0;
  instruments.showAbout = r.frame.showAbout != 0;
  instruments.courseLoaded = course != nullptr;
  instruments.replayState = r.replay.state;
  instruments.jetTotal = r.frame.jetTotal;
  // The next checkpoint goes before the scenario's compass target.
  if (r.course.nextCheckpoint >= 0 && r.course.nextCheckpoint < checkpointCount) {
    instruments.target = course->centre[r.course.nextCheckpoint];
  }
  // Copied after jetRegulation is set above, so the instruments see this frame's jet flag.
  instruments.drawOptions = in.chipOptions;
}

}  // namespace

// Anything below kMinFogLevel, and NaN, becomes kMinFogLevel; anything above kMaxFogLevel is
// capped.
float ClampedFogLevel(float fogLevel) {
  if (!(fogLevel >= kMinFogLevel)) return kMinFogLevel;  // NaN too
  return std::min(fogLevel, kMaxFogLevel);
}

std::vector<Vector3> WaterTileCentres(const Vector3& eye, float fogLevel) {
  // Truncation snaps towards zero on both sides: x 130 gives 120, x -130 gives -120.
  const float sx = std::trunc(eye.x / kWaterSnap) * kWaterSnap;
  const float sz = std::trunc(eye.z / kWaterSnap) * kWaterSnap;
  const int n = FloatToInt<int>(ClampedFogLevel(fogLevel) / kWaterPerTile);
  std::vector<Vector3> centres;
  // n is 0 only for a fog level under one tile's worth; one tile then sits at the snapped eye.
  if (n == 0) {
    centres.emplace_back(sx, 0.0f, sz);
    return centres;
  }
  // Centres the grid on the snapped eye: a fog of 2400 gives n 4, first 1800, tiles at -1800,
  // -600, 600 and 1800.
  const float first = kWaterPerTile * static_cast<float>(n - 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      centres.emplace_back(sx - first + kWaterTileStep * static_cast<float>(i), 0.0f,
                           sz - first + kWaterTileStep * static_cast<float>(j));
    }
  }
  return centres;
}

// Alpha is always 0xFF, red lands in bits 16..23, green 8..15, blue 0..7.
std::uint32_t FogColorWord(const std::array<float, 3>& tint, const std::array<float, 3>& fogColor) {
  std::uint32_t word = 0xFF000000;
  for (int i = 0; i < 3; ++i) {
    // Each product keeps only its low byte, so 128 gives 0x80 but 256 wraps to 0 rather than
    // clamping.
    const auto byte = static_cast<std::uint32_t>(FloatToInt<int>(tint[i] * fogColor[i])) & 0xFF;
    word |= byte << (16 - 8 * i);
  }
  return word;
}

// Once `out` is full the function returns, so bullets later in the list get no samples at all.
void GatherTracers(const BulletList& bullets, const Vector3& eye, std::vector<BillboardEntry>& out) {
  out.clear();
  for (std::size_t i = 0; i < bullets.records.size(); ++i) {
    const Bullet& bullet = bullets.records[i];
    if (!(bullet.life > 0.0f)) continue;
    const Vector3 v = bullet.velocity;
    const Vector3 p = bullet.position;
    // Midpoint of the last step, from p - v to p, used for the direction from the eye.
    const Vector3 middle = p - v * 0.5f;
    const Vector3 d1 = v.NormalizeSafe();
    const Vector3 d2 = (middle - eye).NormalizeSafe();
    const float cosine = d1.Dot(d2);
    // cosine 1 (along the view) gives 8 samples; cosine 0 (across) gives 108.
    const int n = std::clamp(FloatToInt<int>((1.0f - cosine * cosine) * 100.0f + 8.0f), kMinTracerSamples,
                             kMaxTracerSamples);
    for (int k = 0; k < n; ++k) {
      if (static_cast<int>(out.size()) >= kBillboardCapacity) return;
      // With n 8, k 0 sits at p + 0.5v and k 7 at p - 0.375v; alpha falls from 1 to 1/8 along
      // them.
      const Vector3 at = p - v * (static_cast<float>(k - n / 2) / static_cast<float>(n));
      out.push_back({at.x, at.y, at.z, bullet.size, 1.0f - static_cast<float>(k) / static_cast<float>(n), 0.0f, 0.0f,
                     0.0f, static_cast<std::int32_t>(i)});
    }
  }
}

void DrawFrameScene(RenderDevice& device, World& world, const DrawingRecords& records, FrameDrawingState& state,
                    FrameDrawingInputs& in, const FrameDrawingPartners& partners, bool& onModeRequest,
                    double frameRate) {
  // Reserved once so gathering never reallocates within the capacity.
  if (state.billboards.capacity() < kBillboardCapacity) state.billboards.reserve(kBillboardCapacity);
  ReadRecords(records, world, state, in);
  CameraState& camera = records.camera;
  const BodyDrawRecords bodies{camera, records.land};
  // Marked before the scripts run so UpdateView happens unless a scenario call cleared the flag.
  camera.dirty = 1;
  // The clear happens even when the world is stopped; a stopped world then skips the scene,
  // instruments, HUD and EndScene.
  device.Clear(kClearTarget | kClearDepth, 0x00000000, 1.0f);
  if (world.stopped != 0) return;

  const float fogLevel = ClampedFogLevel(in.fogLevel);
  device.SetFlag(RenderFlag::Dither, in.show.ditherFlag != 0);
  // If BeginScene fails, scripts and 3D passes are skipped, but instruments and HUD still run with
  // `begun` false and EndScene is still called.
  const bool begun = device.BeginScene();
  if (begun) {
    DrawingScripts& scripts = partners.scripts;
    scripts.StartFrame();
    // Published before OnMode and OnFrame so the scenario sees this frame's rate and screen size.
    records.frame.scriptFrame.frameRate = frameRate;
    records.frame.scriptFrame.screenWidth = device.Width();
    records.frame.scriptFrame.screenHeight = device.Height();

    const bool scenario = scripts.ScenarioLoaded();
    // The request stays pending until a scenario is loaded.
    if (onModeRequest && scenario) {
      scripts.CallScenario("OnMode");
      onModeRequest = false;
    }
    if (scenario) scripts.CallScenario("OnFrame");

    // Changed flags are cleared after OnFrame so the scenario saw this frame's changes first.
    ClearVariableChanges(records.tables);
    // A scenario line drawn above has updated the camera already and cleared the flag.
    if (camera.dirty != 0) partners.view.UpdateView();

    // While paused the model script does not run and its text lines are kept; it also waits for
    // the countdown to end.
    if (world.paused == 0) {
      scripts.ClearModelTextLines();
      if (world.regulation.script != 0 && records.course.countdown <= 0) scripts.RunModelScript();
    }
    // The menu is switched once per entry into a script view; the flag is reset below while a user
    // view is active.
    if (state.userViewMenuShown == 0 && camera.viewMode < 0) {
      partners.view.ShowScriptViewInMenu();
      state.userViewMenuShown = 1;
    }

    device.SetFlag(RenderFlag::DepthTest, true);
    device.SetFlag(RenderFlag::DepthWrite, true);
    TextureStage stage;
    stage.op = TextureOp::Modulate;
    stage.minFilter = stage.magFilter = TextureFilter::Linear;
    stage.addressU = stage.addressV = TextureAddress::Wrap;
    device.SetTextureStage(stage);
    device.SetTransform(TransformKind::View, ToRenderMatrix(camera.viewMatrix));
    device.SetAmbient(kSceneAmbient);

    if (in.showExternalForce) DrawExternalForces(device, records.tables);
    if (camera.viewMode >= 0) state.userViewMenuShown = 0;

    device.SetFlag(RenderFlag::Specular, true);
    device.SetFlag(RenderFlag::RangeFog, true);
    const std::array<float, 3> tint{camera.tint.r, camera.tint.g, camera.tint.b};
    const std::array<float, 3> fogColor{camera.fogColor[0], camera.fogColor[1], camera.fogColor[2]};
    // The fog colour is the camera tint times the fog colour, and the fog's far end follows the
    // clamped fog level.
    device.SetFog({FogColorWord(tint, fogColor), 20.0f, fogLevel - 10.0f, 0.2f});
    device.SetFlag(RenderFlag::Fog, true);

    DrawWorld(device, world, bodies, in.chipOptions);

    // Blending is set for remote vehicles only when there are players to draw.
    if (partners.remote.PlayerCount() > 0) {
      device.SetFlag(RenderFlag::Lighting, true);
      device.SetFlag(RenderFlag::AlphaBlend, true);
      device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
      partners.remote.DrawRemoteVehicles(device, camera, RemoteOptions(in.chipOptions),
                                         RemoteMarkerEye(camera, records.tables));
    }
    // Water follows the opaque world and remote vehicles, and the blended passes follow it.
    DrawWater(device, camera, state, fogLevel);
    DrawJetEffects(device, world, bodies, in.chipOptions);
    partners.remote.DrawRemoteJetEffects(device, camera, world.regulation.jet != 0);
    DrawRingsAndCheckpoints(device, camera, in.rings, state.checkpoints, records.course.nextCheckpoint);

    // Resets depth writes, culling, blending and fog so the particle passes start from known
    // states.
    device.SetFlag(RenderFlag::DepthWrite, true);
    device.SetFlag(RenderFlag::AlphaBlend, false);
    device.SetCullMode(CullMode::CounterClockwise);
    device.SetFlag(RenderFlag::Fog, false);
    device.SetFlag(RenderFlag::Specular, false);
    device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);

    // With dust hidden, DrawParticles is skipped and the dust sound gets no update this frame.
    if (in.show.showDustFlag != 0) DrawParticles(device, world.pools, camera, state, partners.dust);
    DrawTracers(device, world.pools.bullets, camera, state);
  }

  // Filled even when BeginScene failed; DrawInstruments receives `begun` to tell.
  InstrumentInputs& instruments = in.instruments;
  instruments.width = device.Width();
  instruments.height = device.Height();
  instruments.show = in.show;
  instruments.fogLevel = fogLevel;
  DrawInstruments(device, world, bodies, instruments, state.instruments, records.frame.ccdImage, begun,
                  partners.remote);

  in.hud.width = device.Width();
  in.hud.height = device.Height();
  in.hud.show = in.show;
  partners.hud.DrawHud(in.hud, state.hud);
  device.EndScene();
}
