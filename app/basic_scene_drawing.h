// The sky around the eye, and the conversions between the physics' matrices and the device's.
#pragma once

#include "platform/render_device.h"
#include "platform/render_types.h"

// Row-vector matrix of the physics as a device matrix (same layout).
struct Matrix4;
RenderMatrix ToRenderMatrix(const Matrix4& m);
Matrix4 ToMatrix4(const RenderMatrix& r);

// Draws the sky mesh around the eye with `skyView` (the frame's view with its translation replaced),
// untextured when the eye is under water, then restores the scene's states with `view`.
void DrawSky(RenderDevice& device, const RenderMatrix& skyView, const RenderMatrix& view, bool underwater);
