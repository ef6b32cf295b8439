// The sky around the eye, drawn by the camera update before the world.
#pragma once

#include "platform/render/render_device.h"
#include "platform/render/render_matrix.h"
#include "platform/render/render_types.h"

// Draws the sky mesh around the eye with `skyView` (the frame's view with its translation replaced),
// untextured when the eye is under water, then restores the scene's states with `view`.
void DrawSky(RenderDevice& device, const RenderMatrix& skyView, const RenderMatrix& view, bool underwater);
