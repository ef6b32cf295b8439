// Solid shapes added into a mesh: boxes, cylinders and cones, tubes, spheres, rings, prisms and
// billboards. Every closed shape faces outwards.
#pragma once

#include "assets/mesh.h"

#include <vector>

namespace assets {

// Box centred at c with the given edge lengths; material per side: +y, -y, and the four sides.
void AddBox(Mesh& mesh, Vec3 c, Vec3 size, int topMaterial, int bottomMaterial, int sideMaterial);
inline void AddBox(Mesh& mesh, Vec3 c, Vec3 size, int material) { AddBox(mesh, c, size, material, material, material); }

// A cylinder or cone frustum about the y axis through c, from y = c.y - height/2 (radius r0) to
// c.y + height/2 (radius r1). Caps with a radius of 0 are left out. Caps are textured as discs
// (the whole texture across the diameter), the side wraps the texture once around.
void AddFrustumY(Mesh& mesh, Vec3 c, float r0, float r1, float height, int segments, int sideMaterial,
                 int topMaterial, int bottomMaterial);

// A tube about the y axis (outer and inner walls and two flat rings), as a tyre or a collar.
void AddTubeY(Mesh& mesh, Vec3 c, float outer, float inner, float height, int segments, int material);

// A sphere of radius r; the material of each slice comes from the list in turn. Texture u goes once
// around, v from the top (0) to the bottom (1). inward makes it face its centre (a sky).
void AddSphere(Mesh& mesh, Vec3 c, float r, int slices, int stacks, const std::vector<int>& sliceMaterials,
               bool inward = false);

// A torus about the z axis (a ring lying in the x-y plane) with the given major and minor radii.
void AddTorusZ(Mesh& mesh, float major, float minor, int segments, int sides, int material);

// A prism over a convex polygon in the x-z plane (points clockwise as seen from above), from y0 to y1.
void AddPrismY(Mesh& mesh, const std::vector<Vec3>& polygon, float y0, float y1, int topMaterial,
               int bottomMaterial, int sideMaterial);

// A square of side 1 in the x-y plane centred on the origin, facing -z (towards a viewer that looks
// along +z), as the particle and marker billboards are drawn.
void AddBillboard(Mesh& mesh, int material);

// Quads through the y axis at even angles, visible from both sides, from y0 to y1 with half width w
// (flames); the texture's v runs from y1 (0) to y0 (1).
void AddCrossedQuadsY(Mesh& mesh, float y0, float y1, float w, int planes, int material);

}  // namespace assets
