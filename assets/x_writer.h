// Writes a mesh as a DirectX X file in its text form: the header, the templates that the file uses,
// and one frame (with an identity transform) holding the mesh with its normals, texture
// coordinates and material list.
#pragma once

#include "assets/mesh.h"

#include <string>

namespace assets {

std::string WriteXFile(const Mesh& mesh);

// A number as the X files carry it: fixed point with six decimals, written locale-free ("-0" as "0").
std::string FormatNumber(float value);

}  // namespace assets
