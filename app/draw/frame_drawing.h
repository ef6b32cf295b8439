// The frame drawing: the per-frame scripts that belong to drawing, the camera, and the whole scene in
// its fixed order of passes: external-force lines, the world, remote vehicles, water, jet effects,
// rings and checkpoints, particles, bullet tracers, the instruments and the HUD text. Whatever the
// other subsystems add to a frame (scripts, remote vehicles, the HUD's texts) comes in through
// FrameDrawingPartners and FrameDrawingInputs, and the program's records it reads through
// DrawingRecords, so the pass order runs headless on a RecordingDevice.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "app/draw/chip_drawing.h"
#include "app/draw/frame_drawing_partners.h"
#include "app/draw/hud.h"
#include "app/draw/instruments.h"
#include "app/frame/sound.h"
#include "base/vector3.h"
#include "platform/render/render_device.h"

class BulletList;
class World;
struct CameraState;
struct CourseState;
struct FrameState;
struct LoadedLand;
struct ModelTables;
struct ReplayLog;

// One camera-facing particle or tracer sample.
struct BillboardEntry {
  float x, y, z;   // world position
  float size;      // uniform scale
  float alphaBase;
  float r, g, b;   // smoke colour
  std::int32_t index;  // slot in its list, taken as a rotation angle in radians
};
inline constexpr int kBillboardCapacity = 5000;

// A scenario ring and a course checkpoint as the drawing sees them.
struct RingDraw {
  std::int32_t state = 0;  // 0 hidden, 1 faint, otherwise bright
  float radius = 0.0f;
  Vector3 angles;  // degrees about x, y, z
  Vector3 centre;
  float r = 1.0f, g = 1.0f, b = 1.0f;
};
struct CheckpointDraw {
  Vector3 centre;
  Vector3 angles;  // degrees
  float radius = 0.0f;
};

// What the frame drawing keeps between frames and publishes for the scripts.
struct FrameDrawingState {
  std::vector<BillboardEntry> billboards;  // the gather array, room for kBillboardCapacity made once
  std::int32_t waveFrame = 0;               // drawn frames, for the water's wobble
  std::int32_t userViewMenuShown = 0;       // 1 once the view menu shows the script view
  std::vector<RingDraw> rings;              // the scenario's rings, gathered by the caller
  std::vector<CheckpointDraw> checkpoints;  // the current course's checkpoints, gathered each frame
  HudMemory hud;
  InstrumentMemory instruments;
};

// The program's records the frame drawing reads, and the three it writes: the frame state takes what
// the scripts see of the frame (its rate, the screen size, the on-board picture), the camera is marked
// to be brought up to date, and every variable's changed flag is cleared once the scenario's "OnFrame"
// has run. The program passes g_Frame, g_Camera, g_ModelTables, g_Course, g_Replay and g_LoadedLand.
struct DrawingRecords {
  FrameState& frame;
  CameraState& camera;
  ModelTables& tables;          // the model's chips, variables and script text
  const CourseState& course;    // the current course, its checkpoints, countdown and time
  const ReplayLog& replay;      // recording or playing, and the replay frame
  const LoadedLand& land;       // the loaded land's signature
};

// What one frame reads besides the world and the program's records: the display settings, the
// scenario's rings, and what the HUD and the instruments show of the scripts and the scenario's compass
// target. The drawing fills in the rest of `hud`, `instruments` and the chips' jet flag from the records
// and the world (its regulation).
struct FrameDrawingInputs {
  ShowFlags show;
  ChipDrawOptions chipOptions;
  float fogLevel = 600.0f;
  bool showExternalForce = false;
  std::span<const RingDraw> rings;
  HudState hud;                  // the scripts' errors and text lines
  InstrumentInputs instruments;  // the scenario's compass target, if any
};

// The far plane and water layout take the fog distance within the Setting dialog's range.
float ClampedFogLevel(float fogLevel);
// The water tiles' centres around the snapped eye: one tile below 1200, else n x n tiles 1200 apart.
std::vector<Vector3> WaterTileCentres(const Vector3& eye, float fogLevel);
// The fog colour word from the tint and the fog colour (0..255 per channel).
std::uint32_t FogColorWord(const std::array<float, 3>& tint, const std::array<float, 3>& fogColor);
// Gathers the tracer samples of every live bullet into `out` (up to its capacity).
void GatherTracers(const BulletList& bullets, const Vector3& eye, std::vector<BillboardEntry>& out);

// The whole frame. `onModeRequest` (F1) is cleared once the scenario's "OnMode" ran and waits while no
// scenario is loaded. `frameRate` is the framework's frames per second, published for the scripts with
// the back buffer's size.
void DrawFrameScene(RenderDevice& device, World& world, const DrawingRecords& records, FrameDrawingState& state,
                    FrameDrawingInputs& in, const FrameDrawingPartners& partners, bool& onModeRequest,
                    double frameRate);
