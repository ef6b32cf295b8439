// Turning a loaded X mesh into the land's collision mesh: the positions, the faces in material order and
// the surface values that the land's materials carry in their emissive colours. No device is involved,
// so this is the part of land loading that runs and is tested headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "physics/land_mesh.h"
#include "platform/media/mesh_data.h"

// The surface values of the faces that use one material, read from its emissive colour: red is the spin
// damping (below 0 the faces never collide), green + 1 and blue + 1 are the two friction factors, each
// raised to 0 when below it.
struct LandSurface {
  float spinDamping = 0.0f;
  float surfaceFriction = 1.0f;
  float surfaceFriction2 = 1.0f;
};
LandSurface SurfaceFromEmissive(const ColorValue& emissive);

// A built land mesh and the land's signature (a running 32-bit sum over its vertex positions, then its
// faces' vertex indices and surface values, in order; the same file always gives the same sum).
struct LandBuild {
  std::unique_ptr<LandMesh> mesh;
  std::int32_t sum = 0;
};

// Builds the collision mesh of `data`: vertex i at the position of the mesh's vertex i; face k with the
// mesh's indices 3k .. 3k + 2 and the surface values of the material whose subset holds it (taken by
// the subset's material index; a face in no subset keeps the defaults). `materialCount` is the number
// of the mesh's materials. A mesh larger than a land may be, or one whose faces name missing vertices,
// gives a null mesh with the message in `error`.
LandBuild BuildLandFromMesh(const MeshData& data, std::string& error);
