// Flat shadows of chips and loose objects: the outline of a body (the four mid-plane corners of a box,
// the twelve-point circle of a cylinder or sphere) projected along one fixed light onto the plane of
// each land face gathered for the frame, clipped to that face, and drawn as a dark translucent fan
// that fades with the body's height; and once more onto the water surface. The fans of a frame are
// gathered in a batch and drawn together.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// An axis-aligned box.
struct ShadowBox {
  std::array<float, 3> low{};
  std::array<float, 3> high{};
  bool Meets(const ShadowBox& other) const;  // the boxes overlap or touch
};
// A face of the land's frame list and its box.
struct ShadowFace {
  int index = 0;
  ShadowBox box;
};

// The shadows of a frame's bodies gathered as one list of triangles, drawn with one call in the order
// the bodies and their pieces were added: the same picture as a fan per piece, without a draw per
// piece. Kept between frames so that its memory is made once.
struct ShadowBatch {
  std::vector<ColorVertex> triangles;
  std::vector<ShadowFace> faces;  // the land's frame list as it stood at BeginShadows
  bool shown = false;  // a body that is not hidden was added: the scene's states are set back
  bool drawn = false;  // shadows were on for a body with an outline: the shadow states are set
};

// Starts a batch over the land's frame list (none without a land).
void BeginShadows(ShadowBatch& batch, const LandMesh* land);
// Adds the shadows of one body onto the batch's faces and onto the water; a hidden cowl or ghost adds
// nothing. Pieces that would be drawn with alpha 0 are left out.
void AddChipShadow(ShadowBatch& batch, const Chip& chip, const LandMesh* land, const ChipDrawOptions& options);
// Draws the batch with the camera's world transform and empties it. Sets culling, depth function,
// blending and depth writes back to the scene's values at the end when a body that is not hidden was
// added, shadows on or off.
void DrawShadows(RenderDevice& device, const CameraState& camera, ShadowBatch& batch);
// The shadows of one body, drawn at once.
void DrawChipShadow(RenderDevice& device, const CameraState& camera, const Chip& chip, const LandMesh* land,
                    const ChipDrawOptions& options);
