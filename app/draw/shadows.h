// Flat shadows of chips and loose objects: the outline of a body (the four mid-plane corners of a box,
// the twelve-point circle of a cylinder or sphere) projected along one fixed light onto the plane of
// each land face gathered for the frame, clipped to that face, and drawn as a dark translucent fan
// that fades with the body's height; and once more onto the water surface.
#pragma once

#include <cstdint>
#include <span>

#include "app/draw/chip_drawing.h"
#include "base/vector3.h"
#include "platform/render/render_device.h"

struct Chip;
struct LandTriangle;
class LandMesh;

// Most points a clipped shadow polygon keeps. A convex outline of 12 points gains at most one point per
// clipping plane; the bound also holds for the odd outlines that rounding or non-finite points make,
// whose extra points are dropped instead of written past the end.
inline constexpr int kMaxShadowPoints = 32;

// The light's direction, from the ground toward the light: (0, 1, 0.5) made unit.
Vector3 ShadowLight();

// Where the segment a-b stands against the plane (n, p), inside being n · (v - p) <= 0: -1 both
// outside, 0 both inside, 1 a outside and b inside, 2 a inside and b outside; for 1 and 2 `crossing`
// is where the segment meets the plane.
int ClipEdge(const Vector3& n, const Vector3& p, const Vector3& a, const Vector3& b, Vector3& crossing);
// One Sutherland-Hodgman pass of `input` against the plane (n, p) into `output`; returns the number of
// points written, at most output.size().
int ClipPolygon(const Vector3& n, const Vector3& p, std::span<const Vector3> input, std::span<Vector3> output);
// Clips `input` against the three edge planes of `triangle` in order; returns the number of points left
// in `output` (at most kMaxShadowPoints and output.size()).
int ClipToTriangle(std::span<const Vector3> input, const LandTriangle& triangle, std::span<Vector3> output);

// The shadow colour for a fade m in [-1, 0]: alpha 136 at 0 down to 0 at -1, grey 0x11.
std::uint32_t ShadowColor(float m);

// Draws the shadows of one body onto the land's frame list (none without a land) and onto the water,
// through the line vertex buffer. Sets culling, depth function, blending and depth writes back to the
// scene's values at the end, shadows on or off; a hidden cowl or ghost touches nothing.
void DrawChipShadow(RenderDevice& device, const Chip& chip, const LandMesh* land, const ChipDrawOptions& options);
