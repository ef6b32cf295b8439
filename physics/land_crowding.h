// How crowded a land is: the most faces whose horizontal boxes meet one square metre. Every land
// search (the candidate gathers, the contact searches, the height queries) and the shadows go through
// the faces near a body, so this count bounds their work for a body of the usual size; faces piled up
// in one place (many copies of a face, or a dense knot of tiny faces) raise it without limit. Ground
// of faces down to 12.5 cm (200 meet one square metre of it) and cliffs or walls of 1 m faces up to
// about 40 m high stay within the limit; the program's own land reaches 16.
#pragma once

#include <cstdint>
#include <span>

#include "physics/land_triangle.h"

// Side of the squares counted, metres.
inline constexpr double kCrowdingSquareSide = 1.0;
// Most faces a land may have meeting one such square; the land loader refuses a land above it.
inline constexpr std::int32_t kMaxFacesPerSquareMetre = 256;

struct LandCrowding {
  std::int32_t faces = 0;  // the most faces meeting one square
  float x = 0.0f;          // the centroid of one of them, to say where the land is crowded
  float z = 0.0f;
};

// The most faces (not degenerate) whose horizontal boxes (centroid +- halfExtents in x and z) meet
// one axis-aligned square of side kCrowdingSquareSide anywhere, and where.
// Exact, in n log n time and linear memory for n faces.
LandCrowding MostCrowdedSquare(std::span<const LandTriangle> triangles);

// How many faces lie over one another: drawing a face costs its area on the screen, so a pile of
// large faces seen from above costs as many times the area as it has layers. The faces that face up
// or down more than sideways (ground, roofs, ramps) are counted by their horizontal boxes. Ground counts
// 2 (two faces a cell), a bridge or a cave over ground a few more; walls and the program's bushes
// (crossed upright quads) are not counted, as rows of them seen from the side would be.
// Most layers a land may have; the land loader refuses a land above it.
inline constexpr std::int32_t kMaxLandLayers = 32;

// Face boxes are made smaller by this on every side before they are counted (metres), so that
// neighbouring faces whose shared corners differ by rounding do not count as over one another.
inline constexpr double kLayerMargin = 0.001;

struct LandLayers {
  std::int32_t faces = 0;  // the most faces over one point
  float x = 0.0f;          // the centroid of one of them
  float y = 0.0f;
  float z = 0.0f;
};

// The most faces (not degenerate, facing up or down more than sideways) whose open horizontal bounding
// boxes, less kLayerMargin, hold one point, and where. Boxes that only touch, and boxes of faces
// seen edge on, do not count together. In n log n time and linear memory.
LandLayers MostLayers(std::span<const LandTriangle> triangles);

// The same for upright faces seen from the side: a pile of large walls seen head on costs as many
// times the area as it has layers. The faces that face sideways more than up or down are counted by
// their boxes seen along x (those facing more along x) or along z (the others). A face whose area seen
// that way is kFullSideLayerArea or more counts as one layer, a smaller one as its share of one (in
// steps of 1 / kSideLayerUnits, at least one step): many small walls in a row cost as much as a few
// large ones, while a row of small faces that covers little of the view (the program's hedge of
// crossed bush quads) stays well inside the limit.
inline constexpr std::int32_t kMaxSideLayers = 32;
inline constexpr double kFullSideLayerArea = 8.0;  // square metres
inline constexpr std::int64_t kSideLayerUnits = 1024;

// The most layers (faces not degenerate, facing sideways, weighed as above, the sum rounded up to
// whole layers) whose open boxes seen along x or along z, less kLayerMargin, hold one point, and
// where. In n log n time and linear memory.
LandLayers MostSideLayers(std::span<const LandTriangle> triangles);
