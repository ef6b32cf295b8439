// The default landscape "Land.x": an island with a flat start pad at the origin, a road to a jump
// ramp, a hill with rocky slopes, a lake, an ice field and a hedge of bushes that chips drive through.
//
// Each surface is one material. The land loader reads a material's emissive colour as the surface's
// physics values: red is the wheel spin damping (below 0: the faces never collide), green + 1 the
// friction factor and blue + 1 the second friction factor.
#pragma once

#include "assets/mesh.h"
#include "physics/water.h"

namespace assets {

enum class LandSurface { kRoad, kGrass, kSand, kRock, kIce, kMud, kBush, kCount };

struct LandSurfaceInfo {
  const char* name;     // the material's role, for tests and docs
  const char* texture;  // PNG beside "Land.x"
  Rgba diffuse;
  Vec3 emissive;        // spin damping, friction - 1, second friction - 1
};

// Layout of the island, in metres.
inline constexpr int kLandCells = 96;             // grid cells per side
inline constexpr float kLandSpacing = 2.5f;       // grid spacing
inline constexpr float kLandHalfSize = kLandCells * kLandSpacing / 2;
inline constexpr float kStartFlatRadius = 15.0f;  // the start pad is exactly flat at height 0 within this
inline constexpr float kIceX = -50, kIceZ = 40, kIceRadius = 16, kIceHeight = 0.3f;
inline constexpr float kLakeX = 50, kLakeZ = 55, kLakeRadius = 30;
inline constexpr float kHedgeZ = -38;             // the row of pass-through bushes

// The ground's height at (x, z); bushes not included.
float LandHeight(float x, float z);

Mesh BuildLand();

}  // namespace assets
