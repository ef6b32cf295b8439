/*
 * Draws the frame's instrument pass. When the scene has begun and the window is wide enough, a
 * small 3-D compass mesh goes into a 64 x 64 viewport. With the CCD regulation and the meters on,
 * the first chip's on-board view goes beside it, and its pixels are read back into the scripts'
 * picture. The HUD sprites follow in one sprite batch. StepNeedles advances the smoothed needle
 * values in InstrumentMemory while meters are shown, and DrawSprites fades the About title through
 * the same memory. Each 3-D view changes the device's transforms, viewport and flags, and
 * DrawInstruments restores the full viewport afterwards.
 */
#include "app/draw/instruments.h"

#include <cmath>

#include "platform/render/render_matrix.h"
#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "physics/chip.h"
#include "base/float_to_int.h"
#include "base/scalar_math.h"
#include "base/view_transforms.h"
#include "physics/water.h"
#include "physics/world.h"

namespace {

constexpr float kRadiansToDegrees = 180.0f / kPi;
constexpr std::uint32_t kPlateColor = 0x99FFFFFF;
constexpr std::uint32_t kNeedleShadow = 0x77FFFFFF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// The side in pixels of the compass and on-board viewports; the block read back for the picture
// has this size too.
constexpr int kViewSide = 64;
constexpr float kCompassFieldOfView = 0.1f;  // radians
constexpr float kCcdFarPlane = 300.0f;

// Without a chip the forward axis stays world +z, which gives a heading of 0 in StepNeedles.
Vector3 Forward(const Chip* chip) {
  return chip != nullptr ? Vector3(0.0f, 0.0f, 1.0f).TransformCoord(chip->rotation) : Vector3(0.0f, 0.0f, 1.0f);
}

Vector3 Horizontal(const Vector3& v) { return v.RemoveAxisComponent(Vector3(0.0f, 1.0f, 0.0f)); }

SpriteTexture Hud(int index) { return HudSpriteTexture(index); }

// Draws one HUD sprite, turning the angle from degrees into radians; a source rectangle selects
// part of the texture, as the window corners do.
void Put(HudSprite& sprite, int index, float x, float y, std::uint32_t color, float scale = 1.0f, float centreX = 0.0f,
         float centreY = 0.0f, float degrees = 0.0f, const SpriteRect* source = nullptr) {
  SpritePlacement p;
  p.positionX = x;
  p.positionY = y;
  p.scaleX = p.scaleY = scale;
  p.centreX = centreX;
  p.centreY = centreY;
  p.rotation = degrees / kRadiansToDegrees;
  sprite.Draw(Hud(index), source, p, color);
}

// A needle: its shadow first at (sx, sy), then the needle at (nx, ny), both turned alike.
void Needle(HudSprite& sprite, int shadow, int needle, float sx, float sy, float nx, float ny, float scale,
            float centreX, float centreY, float degrees) {
  // The shadow is drawn first so the needle lies over it; callers offset the shadow one or two
  // pixels right and down.
  Put(sprite, shadow, sx, sy, kNeedleShadow, scale, centreX, centreY, degrees);
  Put(sprite, needle, nx, ny, kWhite, scale, centreX, centreY, degrees);
}

void DrawCompass(RenderDevice& device, const BodyDrawRecords& records, const InstrumentInputs& in,
                 const Viewport& viewport) {
  // The compass needs the meters shown, a first chip and the loaded mesh; the depth test and world
  // transform below are reset in every case.
  if (in.show.showMeter != 0 && in.chip0 != nullptr && g_Meshes[kMeshCompass]) {
    const Matrix4 world = Matrix4::Identity().Scale(Vector3(0.5f, 0.5f, 0.5f)) * in.chip0->rotation * records.camera.worldTransform;
    // The eye sits 3 units out along the chip's level forward direction and looks at the origin,
    // where the scaled, chip-turned mesh is centred.
    const Vector3 eye = Horizontal(Forward(in.chip0)).NormalizeSafe() * 3.0f;
    device.SetTransform(TransformKind::World, ToRenderMatrix(world));
    device.SetTransform(TransformKind::View,
                        ToRenderMatrix(LookAtLH(eye, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f))));
    device.SetTransform(TransformKind::Projection,
                        ToRenderMatrix(PerspectiveFovLH(kCompassFieldOfView, 1.0f, 1.0f, in.fogLevel)));
    device.SetAmbient(0xFFFFFFFF);
    device.SetFlag(RenderFlag::Lighting, true);
    device.SetViewport(viewport);
    // The depth test is off, so the compass shows over whatever the viewport already holds.
    device.SetFlag(RenderFlag::DepthTest, false);
    g_Meshes[kMeshCompass]->Draw(device);
  }
  device.SetFlag(RenderFlag::DepthTest, true);
  device.SetTransform(TransformKind::World, ToRenderMatrix(records.camera.worldTransform));
}

void DrawOnBoardView(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                     const InstrumentInputs& in, const Viewport& viewport, RemotePlayers& remote) {
  // Dereferenced without a check, because DrawInstruments calls this only when chip0 is set.
  const Chip& chip = *in.chip0;
  const Vector3 p = chip.position;
  const Vector3 forward = Forward(&chip);
  const Vector3 up = Vector3(0.0f, 1.0f, 0.0f).TransformCoord(chip.rotation);
  device.SetTransform(TransformKind::Projection,
                      ToRenderMatrix(PerspectiveFovLH(in.zoom * kDegreesToRadians, 1.0f, 1.0f, kCcdFarPlane)));
  device.SetViewport(viewport);
  std::uint32_t fog = 0xFF000000;
  // Packs the 0..255 channels with full alpha: i = 0 goes to bits 16-23, 1 to bits 8-15 and 2 to
  // bits 0-7, so {255, 128, 0} gives 0xFF FF8000.
  for (int i = 0; i < 3; ++i) fog |= (FloatToInt<std::uint32_t>(in.fogColor[i]) & 0xFF) << (16 - 8 * i);
  device.Clear(kClearTarget | kClearDepth, fog, 1.0f);
  // The eye is 0.75 units ahead of the chip along its forward axis and aims at a point 3 units
  // behind it, using the chip's own up.
  device.SetTransform(TransformKind::View, ToRenderMatrix(LookAtLH(p + forward * 0.75f, p - forward * 3.0f, up)));
  device.SetAmbient(kSceneAmbient);

  const LoadedLand& land = records.land;
  if (land.mesh != nullptr && g_LandDeviceMesh.Attached()) {
    g_LandDeviceMesh.Draw(device, land.mesh->Data(), true, true, land.mesh->useMaterials);
  }
  DrawOtherChips(device, world, records, in.drawOptions);
  DrawObjects(device, world, records);
  device.SetFlag(RenderFlag::Lighting, true);
  device.SetFlag(RenderFlag::AlphaBlend, true);
  device.SetBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  if (remote.PlayerCount() > 0) {
    remote.DrawRemoteVehicles(device, records.camera, RemoteOptions(in.drawOptions), std::nullopt);
  }
  if (g_Meshes[kMeshWater]) {
    // The water tile snaps to a 50-unit grid by truncation: x = 123 gives trunc(2.46) * 50 = 100,
    // and x = -123 gives -100.
    const Matrix4 tile = Matrix4::Translation(Vector3(std::trunc(p.x * 0.02f) * 50.0f, g_WaterLevel,
                                                      std::trunc(p.z * 0.02f) * 50.0f)) *
                         records.camera.worldTransform;
    device.SetTransform(TransformKind::World, ToRenderMatrix(tile));
    device.SetFlag(RenderFlag::AlphaBlend, true);
    // Culling is off so the water shows from both sides; it is then set back to counter-clockwise.
    device.SetCullMode(CullMode::None);
    g_Meshes[kMeshWater]->Draw(device);
    device.SetCullMode(CullMode::CounterClockwise);
    device.SetFlag(RenderFlag::AlphaBlend, false);
  }
}

void DrawMeters(HudSprite& sprite, const InstrumentInputs& in, const NeedleAngles& a) {
  const float w = static_cast<float>(in.width);
  const float h = static_cast<float>(in.height);
  // Meter 1: speed and turn.
  float x = w - 128, y = h - 117;
  Put(sprite, kHudMeter1, x, y, kPlateColor);
  Needle(sprite, kHudStick1 + 5, kHudStick1 + 4, x + 34, y + 45, x + 32, y + 44, 1.0f, 32, 20, a.yaw);
  Needle(sprite, kHudStick1 + 1, kHudStick1, x + 35, y + 46, x + 32, y + 44, 1.0f, 32, 20, a.speed);
  // Meter 2: height.
  x = w - 222, y = h - 86;
  Put(sprite, kHudMeter1 + 1, x, y, kPlateColor, 0.75f);
  Needle(sprite, kHudStick1 + 5, kHudStick1 + 4, x + 26, y + 33, x + 24, y + 32, 0.75f, 24, 15, a.heightSlow);
  Needle(sprite, kHudStick1 + 1, kHudStick1, x + 27, y + 34, x + 24, y + 32, 0.75f, 24, 15, a.heightFast);
  // Meter 3: acceleration and jet.
  x = w - 316;
  Put(sprite, kHudMeter1 + 2, x, y, kPlateColor, 0.75f);
  Needle(sprite, kHudStick1 + 5, kHudStick1 + 4, x + 26, y + 33, x + 24, y + 32, 0.75f, 24, 15, a.acceleration);
  Needle(sprite, kHudStick1 + 1, kHudStick1, x + 27, y + 34, x + 24, y + 32, 0.75f, 24, 15, a.jet);
  // Meters 4 and 5 need a width above 395 pixels, the same bound DrawInstruments uses for the
  // compass viewport.
  if (w - 395 <= 0) return;
  // Meters 4 and 5: the bezel and the compass card, with the target's direction and elevation.
  x = w - 410;
  Put(sprite, kHudMeter1 + 3, x, y, kPlateColor, 0.75f, 48, 48);
  Put(sprite, kHudMeter1 + 4, x, y, kPlateColor, 0.75f, 48, 48, a.heading);
  if (in.target && in.chip0 != nullptr) {
    const Vector3 d = in.chip0->position - *in.target;
    const Vector3 flat = Horizontal(d);
    // d points from the target to the chip; the 180 added below turns the needle toward the
    // target, and adding the heading makes it relative to the turning card.
    const float bearing = kRadiansToDegrees * flat.SignedAngleBetween(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    const float direction = bearing + a.heading + 180.0f;
    // Elevation of d above level, with atan2 in -pi/2..pi/2 scaled to -31..31 pixels; the marker
    // moves up by e.
    const float e = std::atan2(d.y, flat.Length()) * 62.0f / kPi;
    Needle(sprite, kHudStick1 + 7, kHudStick1 + 6, x + 26, y + 49, x + 24, y + 48, 0.75f, 24, 0, direction);
    Needle(sprite, kHudStick1 + 9, kHudStick1 + 8, x + 26, y + 33 - e, x + 24, y + 32 - e, 0.75f, 24, 15, 0.0f);
    Needle(sprite, kHudStick1 + 7, kHudStick1 + 6, x + 26, y + 49, x + 24, y + 48, 0.75f, 24, 0, direction);
  }
  // The fixed needle at 180 degrees is drawn last, over the card and the target marks.
  Needle(sprite, kHudStick1 + 3, kHudStick1 + 2, x + 26, y + 49, x + 24, y + 48, 0.75f, 24, 0, 180.0f);
}

void DrawSprites(RenderDevice& device, const InstrumentInputs& in, InstrumentMemory& memory) {
  const float w = static_cast<float>(in.width);
  const float h = static_cast<float>(in.height);
  HudSprite sprite;
  sprite.Begin(device);
  // Quarters of the 32 x 32 edge texture, paired by index with the top-left, bottom-left,
  // top-right and bottom-right window corners.
  const SpriteRect corners[4] = {{0, 0, 16, 16}, {0, 16, 16, 32}, {16, 0, 32, 16}, {16, 16, 32, 32}};
  const float cornerX[4] = {0, 0, w - 16, w - 16};
  const float cornerY[4] = {0, h - 16, 0, h - 16};
  for (int i = 0; i < 4; ++i) Put(sprite, kHudEdge, cornerX[i], cornerY[i], kWhite, 1.0f, 0, 0, 0, &corners[i]);

  if (in.show.showRegulation != 0) {
    if (in.courseLoaded) Put(sprite, kHudCheckPoint, w - 80, 60, 0xDDFFFFFF, 0.5f);
    Put(sprite, kHudViewState, w - 212, 11, kPlateColor);
    // Seven plates 24 pixels apart, from w - 178 to w - 34.
    for (int i = 0; i < 7; ++i) Put(sprite, kHudState, w - 178 + 24.0f * static_cast<float>(i), 11, kPlateColor);
    if (in.replayState != 0) {
      if (in.courseLoaded) {
        Put(sprite, kHudState2, w - 136, 61, kPlateColor);
      } else {
        Put(sprite, kHudState2, w - 58, 41, kPlateColor);
      }
    }
  }
  if (in.show.showMeter != 0) DrawMeters(sprite, in, StepNeedles(in, memory));
  if (in.regulation.ccd != 0 && in.show.showMeter != 0) Put(sprite, kHudCcd, w - 489, h - 71, kPlateColor);

  std::uint32_t alpha = memory.aboutColor >> 24;
  // The title's alpha steps by 0x11 per frame, up to 0xFF while shown and down to 0 otherwise;
  // going from clear to opaque takes 15 frames (15 * 0x11 = 0xFF).
  alpha = in.showAbout ? std::min<std::uint32_t>(alpha + 0x11, 0xFF) : (alpha >= 0x11 ? alpha - 0x11 : 0);
  memory.aboutColor = (alpha << 24) | (memory.aboutColor & 0x00FFFFFF);
  // At alpha 0 the colour equals its starting value 0x00FFFFFF, so nothing is drawn.
  if (memory.aboutColor != 0x00FFFFFF) Put(sprite, kHudTitle, w / 2 - 128, 0, memory.aboutColor);
  sprite.End();
}

}  // namespace

NeedleAngles StepNeedles(const InstrumentInputs& in, InstrumentMemory& memory) {
  NeedleAngles a;
  const Vector3 v = in.chip0 != nullptr ? in.chip0->velocity : Vector3();
  const Vector3 w = in.chip0 != nullptr ? in.chip0->angularVelocity : Vector3();
  const float y = in.chip0 != nullptr ? in.chip0->position.y : 0.0f;
  // Each frame keeps 80 % of the last value and adds -3 times the y spin; a steady spin w settles
  // where x = 0.8 x - 3 w, that is x = -15 w.
  memory.yawNeedle = 0.8f * memory.yawNeedle - 3.0f * w.y;
  a.yaw = memory.yawNeedle + 180.0f;
  a.speed = -2.16f * v.Length();
  // The slow needle turns once per 10000 units of height (360 / 0.036), the fast one once per 100.
  a.heightSlow = -0.036f * y;
  a.heightFast = -3.6f * y;
  // The velocity change since the last call, divided by substepTime and halved, is blended in at
  // 20 %; a steady change of 0.01 with substepTime 1/300 settles at 0.01 * 300 * 0.5 = 1.5.
  memory.gMeterAccel = memory.gMeterAccel * 0.8f + (v - memory.gMeterPrevVelocity) * (0.2f * 0.5f / in.substepTime);
  memory.gMeterPrevVelocity = v;
  a.acceleration = 90.0f - memory.gMeterAccel.Length();
  // Logarithmic: a jetTotal of 0 gives -90, and 100 gives -90 - 18 ln 2, about -102.5.
  a.jet = -18.0f * std::log(1.0f + 0.01f * in.jetTotal) - 90.0f;
  const Vector3 flat = Horizontal(Forward(in.chip0));
  // Negated, so the card turns opposite to the chip's level forward direction.
  a.heading = -kRadiansToDegrees * flat.SignedAngleBetween(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
  return a;
}

void CcdFromPixels(const std::vector<std::uint32_t>& pixels, CcdPicture& picture) {
  // Anything but exactly the picture's element count leaves the picture unchanged.
  if (pixels.size() != picture.size()) return;
  for (int y = 0; y < kCcdSide; ++y) {
    for (int x = 0; x < kCcdSide; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kCcdSide + x];
      // Each channel keeps its top 5 bits, so 0xFF becomes 31.
      const std::int32_t r = static_cast<std::int32_t>((p >> 16) & 0xFF) >> 3;
      const std::int32_t g = static_cast<std::int32_t>((p >> 8) & 0xFF) >> 3;
      const std::int32_t b = static_cast<std::int32_t>(p & 0xFF) >> 3;
      // Stored transposed: the pixel at row y and column x goes to [x * 64 + y].
      picture[static_cast<std::size_t>(x) * kCcdSide + y] = r << 10 | g << 5 | b;
    }
  }
}

void DrawInstruments(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                     const InstrumentInputs& in, InstrumentMemory& memory, CcdPicture& picture, bool sceneBegun,
                     RemotePlayers& remote) {
  const int w = in.width;
  const int h = in.height;
  const Viewport full{0, 0, w, h, 0.0f, 1.0f};
  // Both viewports sit 71 pixels above the bottom, 395 and 489 pixels from the right; the CCD
  // frame sprite is drawn at the camera's position.
  const Viewport compass{w - 395, h - 71, kViewSide, kViewSide, 0.0f, 1.0f};
  const Viewport camera{w - 489, h - 71, kViewSide, kViewSide, 0.0f, 1.0f};
  // Without a begun scene, or with a width of 395 or less, no 3-D view is drawn and the picture
  // keeps its last content.
  if (sceneBegun && w - 395 > 0) {
    DrawCompass(device, records, in, compass);
    if (w - 489 > 0 && in.regulation.ccd != 0 && in.show.showMeter != 0 && in.chip0 != nullptr) {
      DrawOnBoardView(device, world, records, in, camera, remote);
      // Only a block that lies wholly inside the back buffer is read; a window too low for it keeps the
      // last picture.
      if (camera.x >= 0 && camera.y >= 0 && camera.x + kViewSide <= w && camera.y + kViewSide <= h) {
        CcdFromPixels(device.ReadPixels(camera.x, camera.y, kViewSide, kViewSide), picture);
      }
    } else {
      // When the camera view is not drawn, the scripts get a picture of zeros.
      picture.fill(0);
    }
    // Restores the whole back buffer as the viewport before the sprites are drawn.
    device.SetViewport(full);
  }
  DrawSprites(device, in, memory);
}
