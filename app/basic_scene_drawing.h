// The part of the frame that can be drawn before the HUD and the full frame drawing exist: the sky around
// the eye, the land and every chip with the mesh of its kind and its colour. The full frame drawing adds
// the other passes.
#pragma once

#include "platform/render/render_device.h"
#include "platform/render/render_matrix.h"
#include "platform/render/render_types.h"

struct Chip;

// Row-vector matrix of the physics as a device matrix (same layout).
struct Matrix4;

// Mesh number a chip is drawn with (balloon jets and cowl options included); -1 for none.
int ChipMeshIndex(const Chip& chip);

// Draws the sky mesh around the eye with `skyView` (the frame's view with its translation replaced),
// untextured when the eye is under water, then restores the scene's states with `view`.
void DrawSky(RenderDevice& device, const RenderMatrix& skyView, const RenderMatrix& view, bool underwater);

// Draws the land and every chip with the view already set on the device.
void DrawLandAndChips(RenderDevice& device, bool textureAlpha);
