// The textures that the generated meshes and the land name: chip patterns, effects, water, sky and
// the land's surfaces. All tile where they repeat; both sides are powers of two.
#pragma once

#include "assets/named_image.h"

#include <vector>

namespace assets {

std::vector<NamedImage> BuildTextures();

}  // namespace assets
