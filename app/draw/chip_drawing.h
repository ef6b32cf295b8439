// Drawing the bodies of the world: every chip with the mesh of its kind and the colour of its COLOR,
// the loose objects (balls), the land, and the jet flames and arm flashes. Shadows are drawn by
// shadows.h from inside DrawWorld. Every function draws through the given device with the meshes of
// scene_meshes.h, writing the first material's colours before each draw.
#pragma once

#include "platform/render/render_device.h"

struct CameraState;
struct Chip;
struct LoadedLand;
class World;

// The program's records the body drawing reads: the camera, whose world transform ends every body's
// transform, and the loaded land, drawn for the land chip. The program passes g_Camera and
// g_LoadedLand.
struct BodyDrawRecords {
  const CameraState& camera;
  const LoadedLand& land;
};

// The display settings the body drawing reads.
struct ChipDrawOptions {
  bool showCowl = true;
  bool showGhost = false;
  bool textureAlpha = true;    // the land's alpha-tested texels
  bool showBackFaces = false;  // the land's back faces, blended
  bool showShadow = true;
  bool jetRegulation = true;   // jet flames only while jets act
};

// Mesh number a chip is drawn with: its kind's mesh, the cowl by OPTION, the balloon jet, and the
// fast-spin wheel (more than 60 degrees per frame of `frameTime` seconds); -1 for none.
int ChipMeshIndex(const Chip& chip, float frameTime);
// Whether a WHEEL or RLW with its own joint turns faster than 60 degrees per frame.
bool SpinsFast(const Chip& chip, float frameTime);

// Chips, objects, the land, then every chip's and every object's shadow (the main pass).
void DrawWorld(RenderDevice& device, const World& world, const BodyDrawRecords& records,
               const ChipDrawOptions& options);
// Every chip whose tree is not the one of the world's first chip (the on-board camera's view).
void DrawOtherChips(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                    const ChipDrawOptions& options);
// Every loose object.
void DrawObjects(RenderDevice& device, const World& world, const BodyDrawRecords& records);
// Jet flames and arm flashes of every chip, each flame drawing one number from the program's generator.
void DrawJetEffects(RenderDevice& device, const World& world, const BodyDrawRecords& records,
                    const ChipDrawOptions& options);

// One body each.
void DrawChip(RenderDevice& device, const BodyDrawRecords& records, const Chip& chip, float frameTime,
              const ChipDrawOptions& options);
void DrawBall(RenderDevice& device, const BodyDrawRecords& records, const Chip& ball);
void DrawJetEffect(RenderDevice& device, const BodyDrawRecords& records, const Chip& chip, const World& world,
                   const ChipDrawOptions& options);
// The state flames and flashes are drawn in: lit, both faces, added onto the picture without writing
// depth. The caller sets the blend back to SrcAlpha, InvSrcAlpha afterwards.
void SetFlameRenderState(RenderDevice& device);
