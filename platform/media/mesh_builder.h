// Turning the meshes of an X file into one MeshData, as the drawing and the land loader expect it.
#pragma once

#include <vector>

#include "platform/media/mesh_data.h"
#include "platform/media/x_file_reader.h"

// Joins all meshes of a file: frame transforms applied, polygons fanned into triangles from their first
// corner in the order the file gives, faces grouped by material with their file order kept, and the
// materials of all meshes one after the other (a mesh without a material list gets a white one).
// Vertices keep the file's order and numbering; a vertex used with different normals is repeated at the
// end of its mesh. Textures are not loaded here.
MeshData BuildMeshData(const std::vector<XMesh>& meshes);
