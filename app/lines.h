// Single coloured lines in world space and on the screen plane, as the scripts' line built-ins and the
// external-force display draw them, and the far-first order of the remote players' markers.
#pragma once

#include <cstdint>

#include "base/vector3.h"
#include "platform/render/render_device.h"

// One line between two world points with the current view and projection (the world transform is the
// scene's, identity). Leaves lighting on, the scene's ambient and back-face culling.
void DrawLine3D(RenderDevice& device, const Vector3& from, const Vector3& to, std::uint32_t color);

// One line in view coordinates: (0, 0) is the centre of the view, y = +1 its top and -1 its bottom, x on
// the same scale. Drawn on the near plane with the camera's field of view; the view transform is the
// camera's again afterwards.
void DrawLine2D(RenderDevice& device, float x1, float y1, float x2, float y2, std::uint32_t color);

// The comparison of a far-first sort over records whose first field is a float: 1 when a's value is
// smaller, -1 when larger, 0 when equal. NaN sorts after every number, and two NaNs are equal, so the
// order stays a strict weak one.
int CompareFloatDescending(float a, float b);
// The same as a "goes before" predicate for std::sort.
inline bool GoesBeforeDescending(float a, float b) { return CompareFloatDescending(a, b) < 0; }
