// The part of the frame that can be drawn before the camera, the HUD and the full frame drawing exist:
// a view that follows model 0, the sky around the eye, the land and every chip with the mesh of its
// kind and its colour. The full frame drawing replaces the view and adds the other passes.
#pragma once

#include "platform/render_device.h"
#include "platform/render_types.h"

struct Chip;

// Eye offset from model 0's core, metres in world axes, of the following view.
inline constexpr float kFollowEyeOffset[3] = {-4.0f, 3.0f, -8.0f};

// The view from model 0's core plus kFollowEyeOffset towards the core (the origin without a model).
RenderMatrix FollowView();

// Row-vector matrix of the physics as a device matrix (same layout).
struct Matrix4;
RenderMatrix ToRenderMatrix(const Matrix4& m);
Matrix4 ToMatrix4(const RenderMatrix& r);

// Mesh number a chip is drawn with (balloon jets and cowl options included); -1 for none.
int ChipMeshIndex(const Chip& chip);

// Clears the frame and draws sky, land and chips with `view`. Nothing is drawn when the scene cannot
// begin.
void DrawBasicScene(RenderDevice& device, const RenderMatrix& view, bool textureAlpha);
