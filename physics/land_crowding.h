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
