// The meshes of the Resources folder: every chip, effect and marker mesh of the mesh table and the
// sky. Sizes follow the chips' physics (0.6 x 0.1 x 0.6 panels, 0.6 m wheels) and the transforms
// the drawing applies (flames and flashes scaled by power, billboards by particle size, rings by
// 0.2 x radius, the water tile by 2).
#pragma once

#include "assets/mesh.h"

#include <string>
#include <vector>

namespace assets {

struct NamedMesh {
  std::string fileName;
  Mesh mesh;
};

// The 35 meshes in the order of the mesh table, then "SkyBox.X".
std::vector<NamedMesh> BuildMeshes();

}  // namespace assets
