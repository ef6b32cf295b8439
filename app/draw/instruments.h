// The instrument pass of the frame: the small 3-D compass and the on-board camera view in 64 x 64
// viewports near the bottom right, the capture of the on-board picture for the scripts, and the HUD
// sprites: the window corners, the regulation and replay plates, five meters with their needles, the
// camera frame and the About title.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/draw/chip_drawing.h"
#include "app/draw/remote_players.h"
#include "app/scene/scene_meshes.h"
#include "physics/regulation.h"
#include "script/seam/script_services.h"
#include "base/vector3.h"
#include "platform/settings/app_settings.h"
#include "platform/render/hud_sprite.h"
#include "platform/render/render_device.h"

struct Chip;
class World;

inline constexpr int kCcdSide = kCcdSize;
// The on-board camera picture: element [x * 64 + y] = R5 << 10 | G5 << 5 | B5 (x column, y row); the
// scripts read it as g_Frame.ccdImage (frame_state.h).
using CcdPicture = CcdImage;

// What the pass reads of the frame.
struct InstrumentInputs {
  int width = 0;  // back buffer, pixels
  int height = 0;
  ShowFlags show;
  Regulation regulation;
  float fogLevel = 600.0f;
  float zoom = 17.18873f;                // degrees, the on-board field of view
  std::array<float, 3> fogColor{};       // 0..255 per channel
  bool showAbout = false;
  bool courseLoaded = false;
  int replayState = 0;
  float jetTotal = 0.0f;
  float substepTime = 1.0f / 300.0f;     // seconds
  const Chip* chip0 = nullptr;           // the user's model's first chip
  std::optional<Vector3> target;         // the next checkpoint or the scenario's compass target
  ChipDrawOptions drawOptions;
};

// What the pass keeps between frames.
struct InstrumentMemory {
  float yawNeedle = 0.0f;   // degrees, smoothed
  Vector3 gMeterAccel;      // smoothed acceleration
  Vector3 gMeterPrevVelocity;
  std::uint32_t aboutColor = 0x00FFFFFF;
};

// The needle angles of one frame in degrees, and the smoothed values they come from.
struct NeedleAngles {
  float yaw = 0.0f;           // meter 1, turn
  float speed = 0.0f;         // meter 1
  float heightSlow = 0.0f;    // meter 2
  float heightFast = 0.0f;
  float acceleration = 0.0f;  // meter 3
  float jet = 0.0f;
  float heading = 0.0f;       // meter 5, the compass card
};
// Steps the smoothed values of `memory` for this frame and gives the needles' angles.
NeedleAngles StepNeedles(const InstrumentInputs& in, InstrumentMemory& memory);

// Reads the picture from 64 x 64 pixels (ARGB words, rows top-down) into `picture`.
void CcdFromPixels(const std::vector<std::uint32_t>& pixels, CcdPicture& picture);

// The whole pass. With `sceneBegun` false (BeginScene failed) only the sprites are drawn. The on-board
// view shows the other players' vehicles from `remote` too.
void DrawInstruments(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                     const InstrumentInputs& in, InstrumentMemory& memory, CcdPicture& picture, bool sceneBegun,
                     RemotePlayers& remote);
