// The meshes of the editor view, made by the program: one per chip type (the chip, frame, wheel,
// jet, trim, trim frame, rudder, rudder frame, core and the placement marker), a placeholder for the
// types that have no shape of their own (8 and 10, which only come from files), and the plain chip
// square that every chip carries beside its type mesh, so that a click anywhere on the chip's square
// finds it (frame chips are open in the middle). A chip is 0.6 wide, in its frame's x-z plane.
#pragma once

#include <array>

#include "platform/media/mesh_data.h"
#include "platform/render/render_types.h"

namespace vte {

inline constexpr int kTypeMeshCount = 12;  // indexed by ChipType

// The types drawn with the placeholder: a cube standing through the chip's plane, so that it shows
// and is found by a click even where it lies on its parent (type 8 keeps its parent's place).
inline constexpr int kPlaceholderTypes[] = {8, 10};

struct ChipMeshes {
  std::array<MeshData, kTypeMeshCount> typeMeshes;
  MeshData plainMesh;
  // The colour each type mesh is drawn in when the chip has no colour of its own.
  std::array<RenderColor, kTypeMeshCount> typeColors;
};

ChipMeshes MakeChipMeshes();

}  // namespace vte
