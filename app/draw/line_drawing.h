// One coloured line in the frame being drawn, in world space or in view coordinates. The scripts' line
// built-ins reach these through the script services; the external-force display of the frame drawing uses
// them too. Each sets the states a line needs and puts back the scene's.
#pragma once

#include <cstdint>

#include "base/matrix4.h"
#include "base/vector3.h"

class RenderDevice;

// From `from` to `to` in world space with the device's current world, view and projection; colour ARGB.
// Nothing while the line buffer does not exist.
void DrawLine3D(RenderDevice& device, const Vector3& from, const Vector3& to, std::uint32_t color);

// In view coordinates: (0, 0) the centre of the view, y = +1 its top edge and -1 its bottom edge, x in
// the same scale. The line lies on the near plane of a projection with the vertical field of view
// `fieldOfViewDegrees`; the view is identity while it is drawn and `view` afterwards.
void DrawLine2D(RenderDevice& device, float x1, float y1, float x2, float y2, std::uint32_t color,
                float fieldOfViewDegrees, const Matrix4& view);
